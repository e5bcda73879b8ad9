#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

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

// Every non-blank glyph's pixels beside the byte that draws it, ordered by
// the pixels and then the byte: the bytes of one glyph stand together, in
// code order. Built at the first look, in one block (a map of the 256
// took a tenth of the terminal program's work before its first frame).
struct GlyphIndex {
  std::array<std::uint64_t, 256> bits{};
  std::array<std::uint8_t, 256> codes{};
  std::size_t size = 0;

  std::span<const std::uint8_t> find(std::uint64_t lit) const {
    const auto end = bits.begin() + static_cast<std::ptrdiff_t>(size);
    const auto [from, to] = std::equal_range(bits.begin(), end, lit);
    return {codes.data() + (from - bits.begin()), static_cast<std::size_t>(to - from)};
  }
};

const GlyphIndex& glyphIndex() {
  static const auto index = [] {
    std::array<std::pair<std::uint64_t, std::uint8_t>, 256> glyphs{};
    std::size_t n = 0;
    for (int code = 0; code < 256; ++code) {
      const auto bits = packed(font8x8::kGlyphs[static_cast<std::size_t>(code)]);
      if (bits != 0) glyphs[n++] = {bits, static_cast<std::uint8_t>(code)};
    }
    std::sort(glyphs.begin(), glyphs.begin() + static_cast<std::ptrdiff_t>(n));
    GlyphIndex built;
    built.size = n;
    for (std::size_t i = 0; i < n; ++i) {
      built.bits[i] = glyphs[i].first;
      built.codes[i] = glyphs[i].second;
    }
    return built;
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
    const auto codes = index.find(lit);
    if (codes.empty()) continue;
    return {true, (lit | bits[0]) == ~std::uint64_t{0}, c, codes};
  }
  return {};
}

}  // namespace platform
