#pragma once
// What the search found, written out for a person at a terminal: each place
// as "topic:line" and the topic's title, then its lines with their numbers,
// the words found in reverse video on a terminal and in [ ] elsewhere, all
// in the encoding the user's locale names. `runa --find` and `runadata
// find` are this one command.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/search/find.h"

namespace search {

enum class Marks { Video, Brackets };

// The listing as UTF-8.
std::string listing(const Found& found, Marks marks);

// Looks for `words` (in the locale's encoding, joined by blanks) in the
// data files in `directory` and writes the listing to standard output.
// The exit status: 0 when something was found, 1 when nothing was, 2 when
// there was nothing to look for or the files cannot be read (said on
// standard error, after `program`'s name).
int findCommand(const std::filesystem::path& directory, const std::vector<std::string>& words,
                std::string_view program);

}  // namespace search
