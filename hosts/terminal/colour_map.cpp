#include "hosts/terminal/colour_map.h"

#include <array>
#include <limits>

#include "pc/palette.h"

namespace platform::terminal {
namespace {

constexpr std::array<int, 8> kAnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

constexpr Rgb paletteEntry(int n) {
  const auto level = [](int v) { return static_cast<std::uint8_t>(v); };
  if (n >= 232) {
    const int grey = 8 + (n - 232) * 10;
    return {level(grey), level(grey), level(grey)};
  }
  const int i = n - 16;
  return {level(kCubeLevels[i / 36]), level(kCubeLevels[(i / 6) % 6]), level(kCubeLevels[i % 6])};
}

constexpr long distance(Rgb a, Rgb b) {
  // Weighted for the eye, which sees green differences most and blue least.
  const long dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

constexpr int nearestEntry(Rgb colour) {
  int best = 16;
  long bestDistance = std::numeric_limits<long>::max();
  for (int n = 16; n < 256; ++n) {
    const long d = distance(colour, paletteEntry(n));
    if (d < bestDistance) {
      bestDistance = d;
      best = n;
    }
  }
  return best;
}

constexpr std::array<int, 16> paletteMap() {
  std::array<int, 16> map{};
  for (std::size_t c = 0; c < 16; ++c) map[c] = nearestEntry(rgbOf(pcColourRgb(static_cast<int>(c))));
  return map;
}

constexpr std::array<int, 16> kPaletteOfPc = paletteMap();

double luminance(int pcColour) {
  const Rgb c = pcRgb(pcColour);
  return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
}

}  // namespace

ColourDepth depthFor(int colours) {
  if (colours >= 256) return ColourDepth::Palette256;
  if (colours >= 16) return ColourDepth::Ansi16;
  if (colours >= 8) return ColourDepth::Ansi8;
  return ColourDepth::Mono;
}

Rgb pcRgb(int pcColour) { return rgbOf(pcColourRgb(pcColour)); }

int ansiColour(int pcColour) {
  const int c = pcColour & 15;
  return kAnsiOfPc[static_cast<std::size_t>(c & 7)] + (c & 8);
}

int closestPaletteEntry(Rgb colour) { return nearestEntry(colour); }

TermColours mapColours(ColourDepth depth, int pcForeground, int pcBackground) {
  const int fg = pcForeground & 15, bg = pcBackground & 15;
  TermColours out;
  switch (depth) {
    case ColourDepth::Palette256:
      out.foreground = kPaletteOfPc[static_cast<std::size_t>(fg)];
      out.background = kPaletteOfPc[static_cast<std::size_t>(bg)];
      break;
    case ColourDepth::Ansi16:
      out.foreground = ansiColour(fg);
      out.background = ansiColour(bg);
      break;
    case ColourDepth::Ansi8:
      // Eight colours have no bright half: bright letters become bold, the
      // way such terminals have always shown them; a bright background
      // falls back to its dark twin.
      out.foreground = ansiColour(fg & 7);
      out.background = ansiColour(bg & 7);
      out.bold = (fg & 8) != 0;
      break;
    case ColourDepth::Mono:
      out.foreground = out.background = -1;
      out.reverse = luminance(bg) > luminance(fg);
      out.bold = (fg & 8) != 0 && !out.reverse;
      break;
  }
  return out;
}

}  // namespace platform::terminal
