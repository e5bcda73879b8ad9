#include "pc/display_memory.h"
#include "pc/graphics.h"

#include <algorithm>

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

bool lineBlank(const DisplayMemory& memory, int y) {
  if (y < 0 || y >= 200) return true;
  const std::uint8_t* line = &memory.bytes[byteOffset(0, y)];
  return std::all_of(line, line + 80, [](std::uint8_t b) { return b == 0; });
}

void getLine(const DisplayMemory& memory, int y, std::uint8_t* out) {
  if (y < 0 || y >= 200) {
    for (int x = 0; x < 320; ++x) out[x] = 0;
    return;
  }
  const std::uint8_t* line = &memory.bytes[byteOffset(0, y)];
  for (int b = 0; b < 80; ++b) {
    const std::uint8_t v = line[b];
    out[4 * b] = static_cast<std::uint8_t>(v >> 6);
    out[4 * b + 1] = static_cast<std::uint8_t>((v >> 4) & 3);
    out[4 * b + 2] = static_cast<std::uint8_t>((v >> 2) & 3);
    out[4 * b + 3] = static_cast<std::uint8_t>(v & 3);
  }
}

int getPixel(const DisplayMemory& memory, int x, int y) {
  if (x < 0 || x >= 320 || y < 0 || y >= 200) return 0;
  return (memory.bytes[byteOffset(x, y)] >> shift(x)) & 3;
}

}  // namespace platform
