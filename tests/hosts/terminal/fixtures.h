#pragma once
// Frames for the image tests, built in display memory by the test.
#include <cstdint>

#include "pc/display_memory.h"
#include "pc/graphics.h"

namespace pixels_test {

// Every pixel its own colour from a fixed sequence: all four colours,
// neighbours differing, no runs to hide an error in.
inline platform::DisplayMemory noiseFrame(std::uint32_t seed = 12345) {
  platform::DisplayMemory m;
  std::uint32_t state = seed;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      state = state * 1664525u + 1013904223u;
      platform::setPixel(m, x, y, static_cast<int>(state >> 30));
    }
  return m;
}

// A picture like the program's: black, a white frame line, one-pixel lines
// of cyan and magenta.
inline platform::DisplayMemory lineFrame() {
  platform::DisplayMemory m;
  for (int x = 0; x < 320; ++x) {
    platform::setPixel(m, x, 0, 3);
    platform::setPixel(m, x, 199, 3);
    platform::setPixel(m, x, (x * 7) % 200, 1);
  }
  for (int y = 0; y < 200; ++y) {
    platform::setPixel(m, 0, y, 3);
    platform::setPixel(m, 319, y, 3);
    platform::setPixel(m, 160, y, 2);
  }
  return m;
}

}  // namespace pixels_test
