#include "hosts/terminal/key_forms.h"

#include <string_view>

#include "pc/cp866.h"

namespace platform::terminal::keyforms {
namespace {

using Named = NamedKey;

// Meta is 8 to xterm and 32 to kitty, which gives 8 to Super; 32 means
// nothing to xterm, so it counts as Meta there too.
constexpr int kXtermMeta = 8, kKittyMeta = 32;

// The keypad's own keys, which kitty's keyboard protocol sends apart from
// the main keys once Esc is told apart: its digits and signs as the
// characters they type, its cursor keys as the cursor keys.
std::optional<KeyEvent> keypadKey(long code, int mods) {
  constexpr long kFirst = 57399;  // KP_0
  if (code >= kFirst && code <= kFirst + 9) return modifiedChar('0' + (code - kFirst), mods);
  static constexpr std::string_view kSigns = "./*-+\r=,";  // KP_DECIMAL .. KP_SEPARATOR
  if (code >= kFirst + 10 && code < kFirst + 10 + static_cast<long>(kSigns.size()))
    return modifiedChar(kSigns[static_cast<std::size_t>(code - kFirst - 10)], mods);
  static constexpr Named kMoves[] = {Named::Left, Named::Right, Named::Up,   Named::Down,   Named::PgUp,
                                     Named::PgDn, Named::Home,  Named::End,  Named::Insert, Named::Delete};
  constexpr long kMovesFirst = 57417;  // KP_LEFT
  if (code >= kMovesFirst && code < kMovesFirst + 10) return named(kMoves[code - kMovesFirst], mods);
  return std::nullopt;  // KP_BEGIN and the keys past the keypad: no PC key
}

}  // namespace

int modifiersOf(long parameter, ModifierBits bits) {
  if (parameter < 2 || parameter > 256) return 0;
  const int given = static_cast<int>(parameter - 1);
  const bool meta = (given & kKittyMeta) != 0 || (bits == ModifierBits::Xterm && (given & kXtermMeta) != 0);
  return (given & (kShift | kAlt | kCtrl)) | (meta ? kAlt : 0);
}

KeyEvent typedByte(std::uint8_t byte) {
  if (byte == 0) return extendedKey(3);  // Ctrl+Space, Ctrl+@
  if (byte == 0x7f) return charKey(8);   // most terminals send DEL for Backspace
  return charKey(byte);
}

KeyEvent named(Named key, int mods) {
  int pc = 0;
  if (mods & kAlt) pc |= modifier::kAlt;
  if (mods & kCtrl) pc |= modifier::kCtrl;
  if (mods & kShift) pc |= modifier::kShift;
  return namedKey(key, pc);
}

std::optional<KeyEvent> modifiedChar(long code, int mods) {
  if (code < 0 || code > 0x10FFFF) return std::nullopt;
  const auto ch = static_cast<char32_t>(code);
  if (mods & kAlt) return altKey(ch);
  if (mods & kCtrl)
    if (const auto control = ctrlKey(ch)) return control;
  if ((mods & kShift) && ch == 9) return extendedKey(15);
  if (ch < 0x80) return typedByte(static_cast<std::uint8_t>(ch));
  if (const auto byte = cp866::fromUnicode(ch)) return charKey(*byte);
  return std::nullopt;
}

std::optional<KeyEvent> csiU(long code, int mods) {
  if (const auto pad = keypadKey(code, mods)) return pad;
  // The rest of the private use area is kitty's other keys: F13 and on,
  // media keys, lone modifiers. None is a PC key.
  if (code >= 0xE000 && code <= 0xF8FF) return std::nullopt;
  return modifiedChar(code, mods);
}

// rxvt's Home and End are 7 and 8. The Linux console and rxvt give
// Shift+F1 and Shift+F2 the codes of F11 and F12 and carry on from 25 for
// Shift+F3..F10; those are decoded so.
std::optional<KeyEvent> tildeKey(long n, int mods) {
  switch (n) {
    case 1: case 7: return named(Named::Home, mods);
    case 2: return named(Named::Insert, mods);
    case 3: return named(Named::Delete, mods);
    case 4: case 8: return named(Named::End, mods);
    case 5: return named(Named::PgUp, mods);
    case 6: return named(Named::PgDn, mods);
    case 11: case 12: case 13: case 14: case 15: return named(functionKeyNamed(static_cast<int>(n - 10)), mods);
    case 17: case 18: case 19: case 20: case 21: return named(functionKeyNamed(static_cast<int>(n - 11)), mods);
    case 23: return named(Named::F11, mods);
    case 24: return named(Named::F12, mods);
    case 25: case 26: return named(functionKeyNamed(static_cast<int>(n - 22)), mods | kShift);
    case 28: case 29: return named(functionKeyNamed(static_cast<int>(n - 23)), mods | kShift);
    case 31: case 32: case 33: case 34: return named(functionKeyNamed(static_cast<int>(n - 24)), mods | kShift);
    default: return std::nullopt;
  }
}

std::optional<KeyEvent> letterKey(char final, int mods) {
  switch (final) {
    case 'A': return named(Named::Up, mods);
    case 'B': return named(Named::Down, mods);
    case 'C': return named(Named::Right, mods);
    case 'D': return named(Named::Left, mods);
    case 'H': return named(Named::Home, mods);
    case 'F': return named(Named::End, mods);
    case 'P': return named(Named::F1, mods);
    case 'Q': return named(Named::F2, mods);
    case 'R': return named(Named::F3, mods);
    case 'S': return named(Named::F4, mods);
    default: return std::nullopt;
  }
}

}  // namespace platform::terminal::keyforms
