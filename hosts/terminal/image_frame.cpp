#include "hosts/terminal/image_frame.h"

#include "pc/graphics.h"

namespace platform::terminal {

FramePixels framePixels(const DisplayMemory& memory) {
  FramePixels pixels{};
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      pixels[static_cast<std::size_t>(y * kFrameWidth + x)] =
          static_cast<std::uint8_t>(getPixel(memory, x, y));
  return pixels;
}

std::string imageAt(const ImagePlacement& placement, std::string_view image) {
  std::string out = "\x1b" "7\x1b[" + std::to_string(placement.row + 1) + ';' +
                    std::to_string(placement.column + 1) + 'H';
  out += image;
  out += "\x1b" "8";
  return out;
}

}  // namespace platform::terminal
