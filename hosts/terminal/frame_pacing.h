#pragma once
// How the host keeps a slow terminal from falling behind: a status report
// asked after each frame, whose answer comes once the terminal has read
// everything sent before it, so the next frame waits until the last one has
// been taken.
#include <string_view>

namespace platform::terminal {

inline constexpr std::string_view kStatusQuery = "\x1b[5n";

}  // namespace platform::terminal
