#pragma once
// The smallest box around the pixels of one colour in a part of the
// graphics screen: where the tests find what was drawn.
#include <algorithm>

#include "pc/display_memory.h"
#include "pc/graphics.h"

namespace gfxtest {

struct Box {
  int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;  // none: x1 < x0
  bool operator==(const Box&) const = default;
};

inline Box boxOf(const platform::DisplayMemory& m, int colour, int x0 = 0, int y0 = 0, int x1 = 319, int y1 = 199) {
  Box b;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (platform::getPixel(m, x, y) == colour)
        b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  return b;
}

}  // namespace gfxtest
