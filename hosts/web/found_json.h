#pragma once
// What the search found, as JSON for the page: how many places in all, and
// each place shown with its topic (number and menu title), its line, and
// its lines as the screen shows them (UTF-8, the blanks at their ends
// dropped) with the words found as [start, end) character ranges.
#include <string>

#include "hosts/search/find.h"

namespace platform::web {

std::string foundJson(const search::Found& found);

}  // namespace platform::web
