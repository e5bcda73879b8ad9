#pragma once
// What the sequences that terminals send for keys mean as PC keys: the
// VT220 numbered keys, the keys named by a final letter, the characters of
// the CSI u form and kitty's keypad, each with the modifiers it gives.
#include <cstdint>
#include <optional>

#include "hosts/terminal/key_decoder.h"
#include "pc/keyboard.h"
#include "pc/pc_keys.h"

namespace platform::terminal::keyforms {

// The modifiers a sequence gives, as these bits.
inline constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// The modifier parameter (1 + the terminal's bits) as the bits above. Meta
// counts as Alt; Super, Hyper and the lock keys are no PC keys and say
// nothing about the key (a PC's keyboard handler passes over the Windows
// keys too).
int modifiersOf(long parameter, ModifierBits bits);

// A byte below 128 typed by itself.
KeyEvent typedByte(std::uint8_t byte);

KeyEvent named(NamedKey key, int mods);

// A character with modifiers, as the CSI u and modifyOtherKeys forms give
// it; none for a code past Unicode or a character that CP866 lacks.
std::optional<KeyEvent> modifiedChar(long code, int mods);

// CSI code ; modifiers u: a character with modifiers (xterm's
// formatOtherKeys, fixterms, kitty), or one of kitty's keypad keys.
std::optional<KeyEvent> csiU(long code, int mods);

// The "ESC [ n ~" keys: the VT220 numbering that xterm, the Linux console,
// screen, tmux, rxvt and PuTTY share.
std::optional<KeyEvent> tildeKey(long n, int mods);

// The keys named by a final letter, shared by CSI and SS3.
std::optional<KeyEvent> letterKey(char final, int mods);

}  // namespace platform::terminal::keyforms
