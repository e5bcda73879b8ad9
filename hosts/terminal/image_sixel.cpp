#include "hosts/terminal/image_sixel.h"

#include <array>
#include <vector>

#include "hosts/terminal/image_frame.h"

namespace platform::terminal {
namespace {

// Colour levels in sixel's percent, rounded.
int percent(std::uint8_t level) { return (level * 100 + 127) / 255; }

void appendRun(std::string& out, char sixel, int count) {
  // "!n" costs at least two bytes more than the sixel itself.
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::string encodeSixel(const DisplayMemory& memory, int width, int height) {
  const FramePixels pixels = framePixels(memory);
  std::vector<int> sourceX(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) sourceX[static_cast<std::size_t>(x)] = x * kFrameWidth / width;

  // P2 = 1: pixels not painted keep what is there, so the terminal paints
  // nothing of its own around the image; raster attributes give square
  // pixels and the size.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
  for (std::size_t c = 0; c < kCgaColours.size(); ++c) {
    out += '#';
    out += std::to_string(c);
    out += ";2;";
    out += std::to_string(percent(kCgaColours[c].red)) + ';' +
           std::to_string(percent(kCgaColours[c].green)) + ';' +
           std::to_string(percent(kCgaColours[c].blue));
  }

  // One band is six rows; for each colour a row of sixels whose bits are the
  // band's pixels of that colour.
  std::array<std::vector<std::uint8_t>, 4> bits;
  for (auto& row : bits) row.resize(static_cast<std::size_t>(width));
  for (int top = 0; top < height; top += 6) {
    for (auto& row : bits) std::fill(row.begin(), row.end(), std::uint8_t{0});
    std::array<bool, 4> used{};
    for (int dy = 0; dy < 6 && top + dy < height; ++dy) {
      const std::uint8_t* line = &pixels[static_cast<std::size_t>(((top + dy) * kFrameHeight / height) * kFrameWidth)];
      const auto bit = static_cast<std::uint8_t>(1u << dy);
      for (int x = 0; x < width; ++x) {
        const std::uint8_t colour = line[sourceX[static_cast<std::size_t>(x)]];
        bits[colour][static_cast<std::size_t>(x)] |= bit;
        used[colour] = true;
      }
    }
    if (top > 0) out += '-';
    bool first = true;
    for (std::size_t c = 0; c < bits.size(); ++c) {
      if (!used[c]) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      out += std::to_string(c);
      // Trailing empty sixels paint nothing and are left out.
      int end = width;
      while (end > 0 && bits[c][static_cast<std::size_t>(end - 1)] == 0) --end;
      int x = 0;
      while (x < end) {
        const std::uint8_t value = bits[c][static_cast<std::size_t>(x)];
        int run = 1;
        while (x + run < end && bits[c][static_cast<std::size_t>(x + run)] == value) ++run;
        appendRun(out, static_cast<char>('?' + value), run);
        x += run;
      }
    }
  }
  out += "\x1b\\";
  return out;
}

}  // namespace platform::terminal
