#pragma once
// The PC keyboard's own codes for the keys that have no character: the
// scan codes of the cursor, editing and function keys, plain and with
// Shift, Ctrl or Alt, and the Alt codes of the character keys. Every host
// turns what its input device reports into these.
#include <cstdint>
#include <optional>

#include "pc/keyboard.h"

namespace platform {

enum class NamedKey { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Up, Down, Left, Right, Home, End, PgUp, PgDn, Insert, Delete };

// Modifier bits; Alt wins over Ctrl, Ctrl over Shift, as on the PC.
namespace modifier {
inline constexpr int kShift = 1, kAlt = 2, kCtrl = 4;
}

inline NamedKey functionKeyNamed(int n) {  // F1..F12
  return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1);
}

// The extended key for a named key with modifiers. A shifted cursor key is
// the cursor key itself on the PC.
KeyEvent namedKey(NamedKey key, int modifiers);

// Alt with the character of a key in the Latin layout: the key's Alt scan
// code; the Cyrillic letters (ЙЦУКЕН) count as the Latin letters on the
// same keys, and Esc, Enter, Backspace and Tab (their control characters)
// have Alt codes too. Alt+1, Alt+9 and Alt+0 stand in for F1, F9 and F10,
// which many terminals and browsers keep for themselves. None for a key
// without an Alt code.
std::optional<KeyEvent> altKey(char32_t ch);

// Ctrl with a character: its control code (Ctrl+A 1 .. Ctrl+Z 26, Ctrl+[
// 27 .. Ctrl+_ 31), Ctrl+Enter 10 and Ctrl+Backspace 127; Ctrl+@ and
// Ctrl+Space are the extended code 3. None for a character without one.
std::optional<KeyEvent> ctrlKey(char32_t ch);

}  // namespace platform
