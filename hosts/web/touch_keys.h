#pragma once
// The row of keys beside the screen, for touch screens and keyboards
// without F-keys: the keys the program's screens name in their legends,
// each by the name a browser's keydown gives it (which the key map turns
// into the PC's key), the label it shows and, where the label is a sign,
// what a screen reader says for it.
#include <array>
#include <string_view>

namespace platform::web {

struct TouchKey {
  std::string_view key;
  std::string_view label;
  std::string_view spoken;
};

inline constexpr std::array<TouchKey, 10> kTouchKeys{{
    {"F1", "F1 Помощь", ""},
    {"F9", "F9 Печать", ""},
    {"Escape", "Esc", ""},
    {"ArrowUp", "↑", "Вверх"},
    {"ArrowDown", "↓", "Вниз"},
    {"PageUp", "PgUp", ""},
    {"PageDown", "PgDn", ""},
    {"Home", "Home", ""},
    {"End", "End", ""},
    {"Enter", "Enter", ""},
}};

}  // namespace platform::web
