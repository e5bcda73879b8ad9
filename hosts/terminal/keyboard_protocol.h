#pragma once
// kitty's keyboard protocol, as far as the host asks for it: the flag that
// has the terminal send Esc (and keys with modifiers) as CSI ... u, pushed
// on the terminal's own stack, and the pop that gives the terminal back the
// flags it had.
#include <string_view>

namespace platform::terminal {

inline constexpr std::string_view kKeyboardPush = "\x1b[>1u";
inline constexpr std::string_view kKeyboardPop = "\x1b[<u";

}  // namespace platform::terminal
