#pragma once
// The CGA graphics frame as the pixels and colours an image shows: colour
// 0 black, 1 cyan, 2 magenta, 3 white, in the bright forms the PC shows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/display_memory.h"
#include "pc/palette.h"
#include "hosts/terminal/rgb.h"

namespace platform::terminal {

inline constexpr int kFrameWidth = 320, kFrameHeight = 200;
inline constexpr std::array<Rgb, 4> kCgaColours = [] {
  std::array<Rgb, 4> colours{};
  for (int c = 0; c < 4; ++c) colours[static_cast<std::size_t>(c)] = rgbOf(pcColourRgb(cgaPcColour(c)));
  return colours;
}();

// Colour numbers (0..3) of the 320 x 200 pixels, row by row.
using FramePixels = std::array<std::uint8_t, kFrameWidth * kFrameHeight>;
FramePixels framePixels(const DisplayMemory& memory);

// Where and how large an image stands in the terminal.
struct ImagePlacement {
  int column = 0, row = 0;    // its top left cell, from 0
  int columns = 0, rows = 0;  // the cells it covers
  int width = 0, height = 0;  // its size in pixels
  bool fits() const { return columns > 0 && rows > 0; }
  friend bool operator==(const ImagePlacement&, const ImagePlacement&) = default;
};

// The bytes that show `image` (a sixel or kitty stream) at its placement and
// put the cursor back where it was, so the screen library's idea of the
// cursor stays true.
std::string imageAt(const ImagePlacement& placement, std::string_view image);

}  // namespace platform::terminal
