#pragma once
// A browser's key press as the PC keyboard reports it: the keys of the
// terminal host, from what `keydown` says (the key's meaning and its place
// on the keyboard).
#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace platform::web {

struct BrowserKey {
  std::string_view key;   // KeyboardEvent.key: "F1", "ArrowUp", "ж", ...
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Digit1", ...
  bool shift = false, ctrl = false, alt = false;
  // AltGr, which some layouts use to type characters (it may also set
  // Ctrl and Alt): the character is what counts.
  bool altGraph = false;
};

// The PC key for a press; none for a key that means nothing to the PC (a
// modifier alone, a character CP866 lacks, a dead key) or that stays the
// browser's (F11 for full screen, F12 for its tools, with any modifier).
std::optional<KeyEvent> mapKey(const BrowserKey& press);

}  // namespace platform::web
