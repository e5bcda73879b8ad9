// Alt and Ctrl with a character, as the PC keyboard gives them: the one
// table both the terminal's and the browser's keys go through.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc/pc_keys.h"

namespace {

using platform::charKey;
using platform::extendedKey;
using platform::KeyEvent;

struct Case {
  char32_t ch;
  const char* what;
  std::optional<KeyEvent> expected;
};

std::string shown(const std::optional<KeyEvent>& k) {
  if (!k) return "nothing";
  return k->extended() ? "0," + std::to_string(k->scan) : std::to_string(k->ascii);
}

TEST(PcKeys, CtrlWithACharacterIsItsControlCode) {
  const Case cases[] = {
      {'a', "a", charKey(1)},
      {'c', "c", charKey(3)},
      {'z', "z", charKey(26)},
      {'A', "A (shifted)", charKey(1)},
      {'Z', "Z (shifted)", charKey(26)},
      {'[', "[", charKey(27)},
      {'\\', "backslash", charKey(28)},
      {']', "]", charKey(29)},
      {'^', "^", charKey(30)},
      {'_', "_", charKey(31)},
      {'@', "@", extendedKey(3)},
      {' ', "space", extendedKey(3)},
      {'\r', "enter", charKey(10)},
      {0x08, "backspace as BS", charKey(127)},
      {0x7f, "backspace as DEL", charKey(127)},
      {'5', "a digit", std::nullopt},
      {'`', "`", std::nullopt},
      {'{', "{", std::nullopt},
      {0x1b, "esc", std::nullopt},
      {'\t', "tab", std::nullopt},
      {U'ж', "a Cyrillic letter", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(platform::ctrlKey(c.ch)), shown(c.expected)) << "Ctrl+" << c.what;
}

TEST(PcKeys, AltWithACharacterIsTheScanCodeOfItsKey) {
  const Case cases[] = {
      {'q', "q", extendedKey(16)},
      {'Q', "Q (shifted)", extendedKey(16)},
      {'a', "a", extendedKey(30)},
      {'m', "m", extendedKey(50)},
      {'z', "z", extendedKey(44)},
      {'`', "`", extendedKey(41)},
      {'\\', "backslash", extendedKey(43)},
      {'/', "/", extendedKey(53)},
      {'-', "-", extendedKey(130)},
      {'=', "=", extendedKey(131)},
      // Cyrillic letters count as the Latin letters on their keys.
      {U'й', "й (the Q key)", extendedKey(16)},
      {U'Ф', "Ф (the A key)", extendedKey(30)},
      {U'ё', "ё (the ` key)", extendedKey(41)},
      // The digits; 1, 9 and 0 stand in for F1, F9 and F10.
      {'1', "1", extendedKey(59)},
      {'2', "2", extendedKey(121)},
      {'8', "8", extendedKey(127)},
      {'9', "9", extendedKey(67)},
      {'0', "0", extendedKey(68)},
      // The keys that type control characters.
      {0x1b, "esc", extendedKey(1)},
      {'\r', "enter", extendedKey(28)},
      {0x08, "backspace as BS", extendedKey(14)},
      {0x7f, "backspace as DEL", extendedKey(14)},
      {'\t', "tab", extendedKey(165)},
      // Keys without an Alt code.
      {' ', "space", std::nullopt},
      {'!', "!", std::nullopt},
      {U'€', "the euro sign", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(platform::altKey(c.ch)), shown(c.expected)) << "Alt+" << c.what;
}

}  // namespace
