#pragma once
// The colours of the PC's colour display: the sixteen text colours as the
// adapter shows them, and the default palette of the CGA graphics mode.
// Every host takes its colours from here.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

namespace detail {

inline constexpr std::array<std::uint32_t, 16> kPcColours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

inline constexpr std::array<std::uint8_t, 4> kCgaPalette{0, 11, 13, 15};

}  // namespace detail

// PC colour 0..15 as 0xRRGGBB; brown is the adapter's darkened yellow.
constexpr std::uint32_t pcColourRgb(int pcColour) {
  return detail::kPcColours[static_cast<std::size_t>(pcColour & 15)];
}

// The PC colour that shows CGA colour 0..3 of the default palette (the
// bright cyan, magenta and white one).
constexpr std::uint8_t cgaPcColour(int cgaColour) {
  return detail::kCgaPalette[static_cast<std::size_t>(cgaColour & 3)];
}

}  // namespace platform
