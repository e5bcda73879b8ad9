#pragma once
// A colour as red, green and blue, 0..255 each.
#include <cstdint>

namespace platform::terminal {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour given as 0xRRGGBB.
constexpr Rgb rgbOf(std::uint32_t rrggbb) {
  return {static_cast<std::uint8_t>(rrggbb >> 16 & 0xFF), static_cast<std::uint8_t>(rrggbb >> 8 & 0xFF),
          static_cast<std::uint8_t>(rrggbb & 0xFF)};
}

}  // namespace platform::terminal
