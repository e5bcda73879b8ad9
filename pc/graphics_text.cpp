#include <algorithm>
#include <unordered_map>
#include <vector>

#include "cp866_font.h"
#include "pc/display_memory.h"
#include "pc/graphics.h"

namespace platform {
namespace {

std::uint64_t packed(const std::array<std::uint8_t, 8>& rows) {
  std::uint64_t bits = 0;
  for (const auto row : rows) bits = bits << 8 | row;
  return bits;
}

// Every non-blank glyph with the bytes that draw it, in code order.
const std::unordered_map<std::uint64_t, std::vector<std::uint8_t>>& glyphIndex() {
  static const auto index = [] {
    std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> map;
    for (int code = 0; code < 256; ++code) {
      const auto bits = packed(font8x8::kGlyphs[static_cast<std::size_t>(code)]);
      if (bits != 0) map[bits].push_back(static_cast<std::uint8_t>(code));
    }
    return map;
  }();
  return index;
}

}  // namespace

const std::array<std::uint8_t, 8>& glyphRows(std::uint8_t code) { return font8x8::kGlyphs[code]; }

void drawGlyph(DisplayMemory& memory, int row, int column, std::uint8_t code, int colour) {
  const auto& rows = glyphRows(code);
  const int x0 = (column - 1) * 8, y0 = (row - 1) * 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) setPixel(memory, x0 + x, y0 + y, rows[y] >> (7 - x) & 1 ? colour : 0);
}

CellGlyph readCell(const DisplayMemory& memory, int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kGraphicsTextColumns) return {};
  const int x0 = (column - 1) * 8, y0 = (row - 1) * 8;
  std::array<std::uint64_t, 4> bits{};  // the cell's pixels of each colour
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int p = getPixel(memory, x0 + x, y0 + y);
      for (int c = 0; c < 4; ++c) bits[static_cast<std::size_t>(c)] = bits[static_cast<std::size_t>(c)] << 1 | (p == c);
    }
  if (bits[0] == ~std::uint64_t{0}) return {true, true, 0, {}};
  const auto& index = glyphIndex();
  for (int c = 1; c < 4; ++c) {
    const auto lit = bits[static_cast<std::size_t>(c)];
    if (lit == 0) continue;
    const auto found = index.find(lit);
    if (found == index.end()) continue;
    return {true, (lit | bits[0]) == ~std::uint64_t{0}, c, found->second};
  }
  return {};
}

}  // namespace platform
