#pragma once
// What the screen says, as text a person can select and a screen reader
// can read: the 25 rows of the text page, or the captions written on the
// graphics screen (read back from its pixels).
#include <array>
#include <string>

#include "pc/display_memory.h"

namespace platform::web {

// The rows in UTF-8: 80 characters each on the text page (a zero byte as a
// blank, control codes as the PC's pictures for them); on the graphics
// screen the 40 text cells of each row, a cell that holds no written glyph
// as a blank.
std::array<std::string, DisplayMemory::kRows> screenText(const DisplayMemory& memory, Mode mode);

}  // namespace platform::web
