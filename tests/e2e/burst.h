#pragma once
// A burst of graphics frames presented back to back, faster than any
// terminal takes images: the frames the burst driver presents, and what
// the tests expect the terminal to be left showing.
#include "pc/display_memory.h"
#include "pc/graphics.h"

namespace e2e {

inline constexpr int kBurstFrames = 40;

// Frame n (0..kBurstFrames-1): n + 1 vertical lines of one pixel, in the
// three colours by turn, and one line across that moves down each frame, so
// that every frame differs from the one before it.
inline platform::DisplayMemory burstFrame(int n) {
  platform::DisplayMemory m;
  for (int i = 0; i <= n; ++i)
    for (int y = 0; y < 200; ++y) platform::setPixel(m, 4 + i * 7, y, i % 3 + 1);
  for (int x = 0; x < 320; ++x) platform::setPixel(m, x, 10 + n * 4, 3);
  return m;
}

}  // namespace e2e
