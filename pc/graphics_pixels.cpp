#include "pc/display_memory.h"
#include "pc/graphics.h"

namespace platform {
namespace {

// Two bits a pixel, leftmost in the top bits; odd lines in the second bank.
std::size_t byteOffset(int x, int y) {
  return (y & 1 ? DisplayMemory::kOddLines : 0) + static_cast<std::size_t>(y >> 1) * 80 +
         static_cast<std::size_t>(x >> 2);
}
int shift(int x) { return (3 - (x & 3)) * 2; }

}  // namespace

void setPixel(DisplayMemory& memory, int x, int y, int colour) {
  if (x < 0 || x >= 320 || y < 0 || y >= 200) return;
  auto& byte = memory.bytes[byteOffset(x, y)];
  byte = static_cast<std::uint8_t>((byte & ~(3 << shift(x))) | ((colour & 3) << shift(x)));
}

int getPixel(const DisplayMemory& memory, int x, int y) {
  if (x < 0 || x >= 320 || y < 0 || y >= 200) return 0;
  return (memory.bytes[byteOffset(x, y)] >> shift(x)) & 3;
}

}  // namespace platform
