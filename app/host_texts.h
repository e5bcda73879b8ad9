#pragma once
// What a host says on the program's behalf outside the PC's own screen:
// this program's words, which the entry point hands to the host it starts.
#include <string>
#include <string_view>

namespace runa {

// The title of each printed topic's job on the system's print queue.
inline constexpr std::string_view kPrintJobTitle = "RUNA";

// The one line a terminal too small for the 80 x 25 screen shows instead.
inline std::u32string tooSmallNotice(int columns, int rows) {
  const auto number = [](int n) {
    const std::string digits = std::to_string(n);
    return std::u32string(digits.begin(), digits.end());
  };
  return U"Нужен терминал не меньше 80x25, сейчас " + number(columns) + U"x" + number(rows);
}

}  // namespace runa
