#pragma once
// What a host says on the program's behalf outside the PC's own screen:
// this program's words, which the entry point hands to the host it starts.
#include <string>
#include <string_view>

namespace runa {

// The title of each printed topic's job on the system's print queue.
inline constexpr std::string_view kPrintJobTitle = "RUNA";

// A terminal's size as the notices write it: 80x25.
inline std::u32string sizeText(int columns, int rows) {
  const std::string digits = std::to_string(columns) + "x" + std::to_string(rows);
  return std::u32string(digits.begin(), digits.end());
}

// The one line a terminal too small for the 80 x 25 screen shows instead.
inline std::u32string tooSmallNotice(int columns, int rows) {
  return U"Нужен терминал не меньше 80x25, сейчас " + sizeText(columns, rows);
}

// The one line a terminal larger than any screen shows instead.
inline std::u32string tooLargeNotice(int columns, int rows, int largestColumns, int largestRows) {
  return U"Нужен терминал не больше " + sizeText(largestColumns, largestRows) + U", сейчас " + sizeText(columns, rows);
}

}  // namespace runa
