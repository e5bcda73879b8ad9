// Browser key presses as the PC keyboard reports them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/web/key_map.h"
#include "hosts/web/touch_keys.h"

namespace {

using platform::charKey;
using platform::extendedKey;
using platform::KeyEvent;
using platform::web::BrowserKey;
using platform::web::mapKey;

struct Case {
  const char* key;
  const char* code;
  const char* modifiers;  // any of "s" Shift, "c" Ctrl, "a" Alt, "g" AltGr
  std::optional<KeyEvent> expected;
};

std::string shown(const std::optional<KeyEvent>& k) {
  if (!k) return "nothing";
  return k->extended() ? "0," + std::to_string(k->scan) : std::to_string(k->ascii);
}

TEST(KeyMap, EveryKeyOfThePcKeyboardFromItsKeydown) {
  const Case cases[] = {
      // Function keys, plain and with each modifier.
      {"F1", "F1", "", extendedKey(59)},
      {"F1", "F1", "s", extendedKey(84)},
      {"F1", "F1", "c", extendedKey(94)},
      {"F1", "F1", "a", extendedKey(104)},
      {"F5", "F5", "", extendedKey(63)},
      {"F9", "F9", "", extendedKey(67)},
      {"F10", "F10", "", extendedKey(68)},
      {"F10", "F10", "s", extendedKey(93)},
      // F11 and F12 are the browser's (full screen, its tools), with any
      // modifier: the program never hears them.
      {"F11", "F11", "", std::nullopt},
      {"F11", "F11", "s", std::nullopt},
      {"F12", "F12", "", std::nullopt},
      {"F12", "F12", "a", std::nullopt},
      {"F12", "F12", "c", std::nullopt},
      // The cursor and editing keys; a shifted cursor key is itself.
      {"ArrowUp", "ArrowUp", "", extendedKey(72)},
      {"ArrowUp", "ArrowUp", "s", extendedKey(72)},
      {"ArrowUp", "ArrowUp", "c", extendedKey(141)},
      {"ArrowDown", "ArrowDown", "", extendedKey(80)},
      {"ArrowLeft", "ArrowLeft", "a", extendedKey(155)},
      {"ArrowRight", "ArrowRight", "", extendedKey(77)},
      {"Home", "Home", "", extendedKey(71)},
      {"End", "End", "c", extendedKey(117)},
      {"PageUp", "PageUp", "", extendedKey(73)},
      {"PageDown", "PageDown", "", extendedKey(81)},
      {"PageDown", "PageDown", "c", extendedKey(118)},
      {"Insert", "Insert", "", extendedKey(82)},
      {"Delete", "Delete", "a", extendedKey(163)},
      // The numeric keypad without Num Lock names the cursor keys.
      {"Home", "Numpad7", "", extendedKey(71)},
      // Enter, Esc, Backspace and Tab.
      {"Enter", "Enter", "", charKey(13)},
      {"Enter", "NumpadEnter", "", charKey(13)},
      {"Enter", "Enter", "c", charKey(10)},
      {"Enter", "Enter", "a", extendedKey(28)},
      {"Escape", "Escape", "", charKey(27)},
      {"Escape", "Escape", "a", extendedKey(1)},
      {"Backspace", "Backspace", "", charKey(8)},
      {"Backspace", "Backspace", "c", charKey(127)},
      {"Backspace", "Backspace", "a", extendedKey(14)},
      {"Escape", "Escape", "c", charKey(27)},
      {"Tab", "Tab", "", charKey(9)},
      {"Tab", "Tab", "s", extendedKey(15)},
      {"Tab", "Tab", "c", charKey(9)},
      {"Tab", "Tab", "a", extendedKey(165)},
      // Alt+1, Alt+9 and Alt+0 stand in for F1, F9 and F10.
      {"1", "Digit1", "a", extendedKey(59)},
      {"9", "Digit9", "a", extendedKey(67)},
      {"0", "Digit0", "a", extendedKey(68)},
      {"2", "Digit2", "a", extendedKey(121)},
      // Alt with a letter goes by the key's place, in any layout.
      {"q", "KeyQ", "a", extendedKey(16)},
      {"ф", "KeyA", "a", extendedKey(30)},
      {"-", "Minus", "a", extendedKey(130)},
      // Ctrl with a letter is its control code, in any layout.
      {"c", "KeyC", "c", charKey(3)},
      {"с", "KeyC", "c", charKey(3)},
      {"[", "BracketLeft", "c", charKey(27)},
      {"\\", "Backslash", "c", charKey(28)},
      {"х", "BracketRight", "c", charKey(29)},
      // Where the place has no control code, the character typed may.
      {"^", "Digit6", "sc", charKey(30)},
      {"_", "Minus", "sc", charKey(31)},
      {"@", "Digit2", "sc", extendedKey(3)},
      {"-", "Minus", "c", std::nullopt},
      {" ", "Space", "c", extendedKey(3)},
      {"5", "Digit5", "c", std::nullopt},
      // Typed characters arrive as their CP866 codes.
      {"a", "KeyA", "", charKey('a')},
      {"A", "KeyA", "s", charKey('A')},
      {" ", "Space", "", charKey(' ')},
      {"Я", "KeyZ", "s", charKey(159)},
      {"ж", "Semicolon", "", charKey(166)},
      {"ы", "KeyS", "", charKey(235)},
      {"Ё", "Backquote", "s", charKey(240)},
      // у is 227, which the program takes for F9, as on the PC.
      {"у", "KeyE", "", charKey(227)},
      {"№", "Digit3", "s", charKey(252)},
      // AltGr types characters; the modifiers it sets do not count.
      {"@", "KeyQ", "cag", charKey('@')},
      // Nothing the PC knows.
      {"€", "KeyE", "g", std::nullopt},
      {"Shift", "ShiftLeft", "s", std::nullopt},
      {"Control", "ControlLeft", "c", std::nullopt},
      {"Dead", "Quote", "", std::nullopt},
      {"Unidentified", "", "", std::nullopt},
      {"F13", "F13", "", std::nullopt},
      {"", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string modifiers = c.modifiers;
    BrowserKey press{c.key, c.code};
    press.shift = modifiers.find('s') != std::string::npos;
    press.ctrl = modifiers.find('c') != std::string::npos;
    press.alt = modifiers.find('a') != std::string::npos;
    press.altGraph = modifiers.find('g') != std::string::npos;
    EXPECT_EQ(shown(mapKey(press)), shown(c.expected)) << c.key << " " << c.code << " +" << c.modifiers;
  }
}

TEST(KeyMap, TheOnScreenKeysNameTheirKeysWithoutAPlace) {
  for (const auto& [key, expected] : {std::pair{"F1", extendedKey(59)}, std::pair{"F9", extendedKey(67)},
                                      std::pair{"Escape", charKey(27)}, std::pair{"Enter", charKey(13)},
                                      std::pair{"PageDown", extendedKey(81)}, std::pair{"End", extendedKey(79)}})
    EXPECT_EQ(shown(mapKey({key, ""})), shown(expected)) << key;
  // Every key of the row under the screen is a key of the PC.
  for (const auto& touch : platform::web::kTouchKeys) EXPECT_TRUE(mapKey({touch.key, ""})) << touch.key;
}

}  // namespace
