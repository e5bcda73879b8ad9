#pragma once
// A colour as red, green and blue, 0..255 each.
#include <cstdint>

namespace platform::terminal {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace platform::terminal
