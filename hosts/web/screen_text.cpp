#include "hosts/web/screen_text.h"

#include <span>

#include "pc/cp866.h"
#include "pc/graphics.h"
#include "pc/display_memory.h"

namespace platform::web {
namespace {

bool cyrillic(std::uint8_t code) { return (code >= 128 && code <= 175) || (code >= 224 && code <= 247); }
bool latin(std::uint8_t code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }

// One glyph may be a Latin or a Cyrillic letter alike (A and А): the
// row's letters that can only be one of them tell which it is.
std::uint8_t choose(std::span<const std::uint8_t> codes, bool preferCyrillic) {
  for (const auto code : codes)
    if (preferCyrillic ? cyrillic(code) : !cyrillic(code)) return code;
  return codes.front();
}

std::string graphicsRow(const DisplayMemory& memory, int row) {
  std::array<CellGlyph, kGraphicsTextColumns> cells{};
  int onlyCyrillic = 0, onlyLatin = 0;
  for (int column = 1; column <= kGraphicsTextColumns; ++column) {
    const CellGlyph cell = readCell(memory, row, column);
    cells[static_cast<std::size_t>(column - 1)] = cell;
    if (!cell.matches || cell.codes.empty()) continue;
    bool anyCyrillic = false, anyLatin = false;
    for (const auto code : cell.codes) {
      anyCyrillic = anyCyrillic || cyrillic(code);
      anyLatin = anyLatin || latin(code);
    }
    onlyCyrillic += anyCyrillic && !anyLatin;
    onlyLatin += anyLatin && !anyCyrillic;
  }
  std::string out;
  for (const CellGlyph& cell : cells) {
    if (cell.matches && !cell.codes.empty())
      cp866::appendUtf8(out, cp866::glyph(choose(cell.codes, onlyCyrillic > onlyLatin)));
    else
      out += ' ';
  }
  return out;
}

}  // namespace

std::array<std::string, DisplayMemory::kRows> screenText(const DisplayMemory& memory, Mode mode) {
  std::array<std::string, DisplayMemory::kRows> rows;
  for (int row = 1; row <= DisplayMemory::kRows; ++row) {
    std::string& out = rows[static_cast<std::size_t>(row - 1)];
    if (mode != Mode::Text) {
      out = graphicsRow(memory, row);
      continue;
    }
    for (int column = 1; column <= DisplayMemory::kColumns; ++column)
      cp866::appendUtf8(out, cp866::glyph(memory.character(row, column)));
  }
  return rows;
}

}  // namespace platform::web
