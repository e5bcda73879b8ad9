#include "hosts/terminal/block_mapper.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "pc/cp866.h"
#include "pc/graphics.h"
#include "pc/palette.h"

namespace platform::terminal {
namespace {

constexpr int kWidth = kGraphicsWidth, kHeight = kGraphicsHeight;
using Weight = std::int64_t;

// The pixels that one terminal column (or row) covers, each with how much
// of it falls into each eighth of the cell, in whole units: a pixel is
// 8 x cells units long, an eighth of a cell `pixels` units.
struct Covered {
  int pixel = 0;
  std::array<Weight, 8> eighth{};
  Weight total = 0;
  int centre = -1;  // the eighth that holds the pixel's centre, if any
};

std::vector<std::vector<Covered>> coverage(int cells, int pixels) {
  std::vector<std::vector<Covered>> spans(static_cast<std::size_t>(cells));
  const Weight pixelLength = 8 * static_cast<Weight>(cells);
  for (int i = 0; i < cells; ++i) {
    const Weight start = static_cast<Weight>(i) * 8 * pixels, end = start + 8 * static_cast<Weight>(pixels);
    spans[static_cast<std::size_t>(i)].reserve(static_cast<std::size_t>(pixels / cells + 2));
    for (Weight p = start / pixelLength; p * pixelLength < end; ++p) {
      Covered c;
      c.pixel = static_cast<int>(p);
      const Weight p0 = p * pixelLength, p1 = p0 + pixelLength;
      for (int e = 0; e < 8; ++e) {
        const Weight e0 = start + e * static_cast<Weight>(pixels), e1 = e0 + pixels;
        c.eighth[static_cast<std::size_t>(e)] = std::max<Weight>(0, std::min(p1, e1) - std::max(p0, e0));
        c.total += c.eighth[static_cast<std::size_t>(e)];
      }
      const Weight middle = p0 + pixelLength / 2;
      if (middle >= start && middle < end) c.centre = static_cast<int>((middle - start) / pixels);
      if (c.total > 0) spans[static_cast<std::size_t>(i)].push_back(c);
    }
  }
  return spans;
}

// What one terminal cell covers, summed per colour: by quadrant (bit 0 upper
// left, 1 upper right, 2 lower left, 3 lower right), by eighth row and by
// eighth column; and the parts that hold the centre of a lit (non-zero)
// pixel. Each lit pixel lights the part its centre falls in, so every one
// shows, and none spills over into a neighbour by a sliver.
struct CellWeights {
  std::array<std::array<Weight, 4>, 4> quadrant{};
  std::array<std::array<Weight, 4>, 8> row{}, column{};
  std::array<Weight, 4> total{};
  unsigned litQuadrants = 0, litRows = 0, litColumns = 0;
};

enum class Split { Quadrants, Rows, Columns };

struct Pattern {
  char32_t glyph;
  Split split;
  unsigned mask;  // the parts drawn in the foreground colour
  // The same as 8 x 8 sub-cells, bit 8 x row + column, to find the
  // character that draws the other parts.
  std::uint64_t shape() const {
    std::uint64_t s = 0;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        bool on = false;
        switch (split) {
          case Split::Quadrants: on = mask >> (r / 4 * 2 + c / 4) & 1; break;
          case Split::Rows: on = mask >> r & 1; break;
          case Split::Columns: on = mask >> c & 1; break;
        }
        if (on) s |= std::uint64_t{1} << (8 * r + c);
      }
    return s;
  }
};

constexpr std::array<char32_t, 16> kQuadrantGlyphs = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

std::vector<Pattern> patterns(bool eighths) {
  std::vector<Pattern> list;
  // Halves first, so that a tie goes to the plainer character.
  for (const unsigned m : {3u, 12u, 5u, 10u, 1u, 2u, 4u, 8u, 14u, 13u, 11u, 7u, 9u, 6u})
    list.push_back({kQuadrantGlyphs[m], Split::Quadrants, m});
  if (eighths) {
    // Lower k eighths, U+2581..U+2587, and the upper eighth U+2594.
    for (unsigned k = 1; k <= 7; ++k)
      if (k != 4) list.push_back({static_cast<char32_t>(0x2580 + k), Split::Rows, (0xFFu << (8 - k)) & 0xFF});
    list.push_back({U'\u2594', Split::Rows, 0x01});
    // Left k eighths, U+258F..U+2589, and the right eighth U+2595.
    for (unsigned k = 1; k <= 7; ++k)
      if (k != 4) list.push_back({static_cast<char32_t>(0x2590 - k), Split::Columns, (1u << k) - 1});
    list.push_back({U'\u2595', Split::Columns, 0x80});
  }
  return list;
}

// Row bits count from the top of the cell, column bits from the left.
Cell bestCell(const CellWeights& w, const std::vector<Pattern>& list) {
  std::array<int, 4> colours{};
  int count = 0;
  colours[static_cast<std::size_t>(count++)] = 0;
  for (int c = 1; c < 4; ++c)
    if (w.total[static_cast<std::size_t>(c)] > 0) colours[static_cast<std::size_t>(count++)] = c;
  const Weight all = w.total[0] + w.total[1] + w.total[2] + w.total[3];
  const bool anyLit = w.litQuadrants != 0;

  // One colour for the whole cell.
  int bestColour = -1;
  Weight bestError = 0;
  for (int i = 0; i < count; ++i) {
    const int c = colours[static_cast<std::size_t>(i)];
    if (c == 0 && anyLit) continue;
    const Weight error = all - w.total[static_cast<std::size_t>(c)];
    if (bestColour < 0 || error < bestError) {
      bestColour = c;
      bestError = error;
    }
  }
  const Pattern* best = nullptr;
  int fg = bestColour, bg = 0;
  if (count > 1) {
    for (const Pattern& p : list) {
      std::array<Weight, 4> on{};
      unsigned lit = 0, parts = 0;
      switch (p.split) {
        case Split::Quadrants:
          for (std::size_t q = 0; q < 4; ++q)
            if (p.mask >> q & 1)
              for (std::size_t c = 0; c < 4; ++c) on[c] += w.quadrant[q][c];
          lit = w.litQuadrants;
          parts = 0x0F;
          break;
        case Split::Rows:
        case Split::Columns: {
          const auto& lines = p.split == Split::Rows ? w.row : w.column;
          for (std::size_t e = 0; e < 8; ++e)
            if (p.mask >> e & 1)
              for (std::size_t c = 0; c < 4; ++c) on[c] += lines[e][c];
          lit = p.split == Split::Rows ? w.litRows : w.litColumns;
          parts = 0xFF;
          break;
        }
      }
      const bool litOn = (lit & p.mask) != 0, litOff = (lit & ~p.mask & parts) != 0;
      for (int i = 0; i < count; ++i) {
        const int a = colours[static_cast<std::size_t>(i)];
        if (a == 0 && litOn) continue;
        for (int j = 0; j < count; ++j) {
          const int b = colours[static_cast<std::size_t>(j)];
          if (b == a || (b == 0 && litOff)) continue;
          const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
          const Weight error = all - on[ua] - (w.total[ub] - on[ub]);
          if (error < bestError) {
            bestError = error;
            best = &p;
            fg = a;
            bg = b;
          }
        }
      }
    }
  }
  if (best == nullptr) {
    if (bestColour <= 0) return {U' ', 0, 0};
    return {U'\u2588', cgaPcColour(bestColour), 0};
  }
  // Lit on black shows on terminals without bright backgrounds too: a dark
  // foreground on a lit ground becomes the character of the other parts,
  // where there is one.
  if (fg == 0) {
    const std::uint64_t other = ~best->shape();
    for (const Pattern& p : list)
      if (p.shape() == other) return {p.glyph, cgaPcColour(bg), 0};
  }
  return {best->glyph, cgaPcColour(fg), cgaPcColour(bg)};
}

// Text found on the graphics screen, one run of cells of a text row.
struct CellText {
  enum Kind { Other, Blank, Glyph } kind = Other;
  int colour = 0;
  std::span<const std::uint8_t> codes;
};

bool textual(std::uint8_t code) {
  return code != 0 && code != 32 && code != 255 && !(code >= 176 && code <= 223) && code != 254;
}
bool cyrillic(std::uint8_t code) { return (code >= 128 && code <= 175) || (code >= 224 && code <= 247); }
bool latinOrDigit(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

CellText readText(const DisplayMemory& memory, int row, int column) {
  const CellGlyph g = readCell(memory, row, column);
  CellText t;
  if (!g.matches) return t;
  t.colour = g.colour;
  if (g.codes.empty()) {
    t.kind = CellText::Blank;
    return t;
  }
  for (const auto code : g.codes)
    if (textual(code)) t.kind = CellText::Glyph;
  t.codes = g.codes;
  return t;
}

// The byte a run shows for a cell: one glyph may be a Latin or a Cyrillic
// letter alike, and the run's other letters tell which.
std::uint8_t chooseCode(std::span<const std::uint8_t> codes, bool preferCyrillic) {
  for (const auto code : codes)
    if (textual(code) && cyrillic(code) == preferCyrillic && (cyrillic(code) || latinOrDigit(code)))
      return code;
  for (const auto code : codes)
    if (textual(code)) return code;
  return codes.front();
}

// The terminal area being filled, with what filling it needs.
struct Mapping {
  Frame out;
  PictureArea area;
  std::vector<bool> owned;              // picture cells already filled
  // The screen's pixels, one colour a byte; kShownAsText for the pixels
  // of glyphs that are shown as characters.
  std::vector<std::uint8_t> pixels;
  // Lines with a pixel lit: most of a picture's first frames are black,
  // and black lines are neither unpacked nor looked at.
  std::array<bool, kHeight> lit{};
  // Of a lit line, its first and last lit pixel: the cells beside them
  // are black.
  std::array<std::pair<int, int>, kHeight> span{};
  static constexpr std::uint8_t kShownAsText = 4;
  std::uint8_t& pixel(int x, int y) { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
  void set(int column, int row, Cell cell) {
    out.at(area.left + column, area.top + row) = cell;
    owned[static_cast<std::size_t>(row * area.columns + column)] = true;
  }
};

// The picture cells whose centres lie in [from, to) pixels along one axis.
std::pair<int, int> centredCells(int from, int to, int cells, int pixels) {
  // Centre of cell i: (2i + 1) * pixels / (2 * cells).
  const auto firstAtOrAfter = [&](int at) {
    const long num = 2L * at * cells - pixels, den = 2L * pixels;
    return static_cast<int>(num <= 0 ? 0 : (num + den - 1) / den);
  };
  return {firstAtOrAfter(from), std::min(cells, firstAtOrAfter(to)) - 1};
}

void placeRun(Mapping& f, int row, int first, const std::vector<CellText>& cells) {
  const int n = static_cast<int>(cells.size());
  bool letters = false;
  int cyr = 0, lat = 0;
  for (const auto& c : cells) {
    if (c.kind != CellText::Glyph) continue;
    bool anyCyr = false, anyLat = false;
    for (const auto code : c.codes) {
      anyCyr = anyCyr || cyrillic(code);
      anyLat = anyLat || latinOrDigit(code);
    }
    letters = letters || anyCyr || anyLat;
    cyr += anyCyr && !anyLat;
    lat += anyLat && !anyCyr;
  }
  if (!letters) return;
  const int x0 = (first - 1) * 8, x1 = x0 + 8 * n, y0 = (row - 1) * 8, y1 = y0 + 8;
  const auto [c0, c1] = centredCells(x0, x1, f.area.columns, kWidth);
  auto [r0, r1] = centredCells(y0, y1, f.area.rows, kHeight);
  if (c1 - c0 + 1 < n) return;  // too narrow to spell it out
  const int middle = static_cast<int>((y0 + 4L) * f.area.rows / kHeight);
  if (r1 < r0) {
    // Rows taller than the text's eight pixels may have their middles
    // above and below it: the text takes the row that holds its own
    // middle, unless other text stands there already.
    r0 = r1 = middle;
    for (int c = c0; c <= c1; ++c)
      if (f.owned[static_cast<std::size_t>(middle * f.area.columns + c)]) return;
  }
  const int textRow = std::clamp(middle, r0, r1);
  const int start = c0 + (c1 - c0 + 1 - n) / 2;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) f.set(c, r, {U' ', 0, 0});
  for (int i = 0; i < n; ++i) {
    const auto& cell = cells[static_cast<std::size_t>(i)];
    if (cell.kind != CellText::Glyph) continue;
    const std::uint8_t code = chooseCode(cell.codes, cyr > lat);
    f.set(start + i, textRow, {cp866::glyph(code), cgaPcColour(cell.colour), 0});
  }
  // The glyphs are shown as characters; what else was drawn across their
  // cells is still shown by the cells around.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto& cell = cells[static_cast<std::size_t>((x - x0) / 8)];
      if (cell.kind == CellText::Glyph && f.pixel(x, y) == cell.colour) f.pixel(x, y) = Mapping::kShownAsText;
    }
}

// Runs of text cells on each text row: glyphs, with single blanks between
// words, that hold at least one letter or digit.
void placeGraphicsText(Mapping& f, const DisplayMemory& memory) {
  for (int row = 1; row <= kTextRows; ++row) {
    if (std::none_of(f.lit.begin() + (row - 1) * 8, f.lit.begin() + row * 8, [](bool l) { return l; })) continue;
    std::array<CellText, kGraphicsTextColumns + 2> line{};
    for (int k = 1; k <= kGraphicsTextColumns; ++k) {
      bool blank = true;
      for (int y = (row - 1) * 8; y < row * 8 && blank; ++y)
        for (int x = (k - 1) * 8; x < k * 8 && blank; ++x) blank = f.pixel(x, y) == 0;
      line[static_cast<std::size_t>(k)] = blank ? CellText{CellText::Blank, 0, {}} : readText(memory, row, k);
    }
    for (int k = 1; k <= kGraphicsTextColumns;) {
      if (line[static_cast<std::size_t>(k)].kind != CellText::Glyph) {
        ++k;
        continue;
      }
      int last = k;
      while (last < kGraphicsTextColumns) {
        const auto next = line[static_cast<std::size_t>(last + 1)].kind;
        if (next == CellText::Glyph) {
          ++last;
        } else if (next == CellText::Blank && line[static_cast<std::size_t>(last + 2)].kind == CellText::Glyph) {
          last += 2;
        } else {
          break;
        }
      }
      placeRun(f, row, k, std::vector<CellText>(line.begin() + k, line.begin() + last + 1));
      k = last + 1;
    }
  }
}

}  // namespace

PictureArea pictureArea(int columns, int rows) {
  PictureArea a;
  if (columns <= 0 || rows <= 0) return a;
  // 4:3 with cells twice as high as wide: columns = rows x 8/3.
  a.rows = std::min(rows, columns * 3 / 8);
  a.columns = std::min(columns, (a.rows * 8 + 1) / 3);
  if (a.rows == 0 || a.columns == 0) return {};
  a.left = (columns - a.columns) / 2;
  a.top = (rows - a.rows) / 2;
  a.eighths = a.rows > 25;
  return a;
}

bool pictureReadable(int columns, int rows) { return pictureArea(columns, rows).columns >= kGraphicsTextColumns; }

Frame mapGraphics(const DisplayMemory& memory, int columns, int rows) {
  Mapping f;
  f.out = Frame(columns, rows, Cell{U' ', 0, 0});
  f.area = pictureArea(columns, rows);
  if (f.area.columns == 0) return f.out;
  f.owned.assign(static_cast<std::size_t>(f.area.columns * f.area.rows), false);
  f.pixels.resize(static_cast<std::size_t>(kWidth * kHeight));
  for (int y = 0; y < kHeight; ++y) {
    f.lit[static_cast<std::size_t>(y)] = !lineBlank(memory, y);
    if (!f.lit[static_cast<std::size_t>(y)]) continue;
    std::uint8_t* line = &f.pixel(0, y);
    getLine(memory, y, line);
    int first = 0, last = kWidth - 1;
    while (first < last && line[first] == 0) ++first;
    while (last > first && line[last] == 0) --last;
    f.span[static_cast<std::size_t>(y)] = {first, last};
  }
  placeGraphicsText(f, memory);

  const auto across = coverage(f.area.columns, kWidth);
  const auto down = coverage(f.area.rows, kHeight);
  const auto list = patterns(f.area.eighths);
  for (int r = 0; r < f.area.rows; ++r) {
    int litFrom = kWidth, litTo = -1;
    for (const Covered& ys : down[static_cast<std::size_t>(r)]) {
      if (!f.lit[static_cast<std::size_t>(ys.pixel)]) continue;
      litFrom = std::min(litFrom, f.span[static_cast<std::size_t>(ys.pixel)].first);
      litTo = std::max(litTo, f.span[static_cast<std::size_t>(ys.pixel)].second);
    }
    if (litTo < 0) continue;
    for (int c = 0; c < f.area.columns; ++c) {
      const auto& xs = across[static_cast<std::size_t>(c)];
      if (xs.empty() || xs.back().pixel < litFrom || xs.front().pixel > litTo) continue;
      if (f.owned[static_cast<std::size_t>(r * f.area.columns + c)]) continue;
      // A cell without a lit pixel is black, whatever its shares.
      bool anyLit = false;
      for (const Covered& ys : down[static_cast<std::size_t>(r)])
        for (const Covered& xs : across[static_cast<std::size_t>(c)]) {
          const auto p = f.pixel(xs.pixel, ys.pixel);
          anyLit = anyLit || (p != 0 && p != Mapping::kShownAsText);
        }
      if (!anyLit) continue;
      CellWeights w;
      for (const Covered& ys : down[static_cast<std::size_t>(r)]) {
        Weight yHalf[2] = {0, 0};
        for (std::size_t e = 0; e < 8; ++e) yHalf[e / 4] += ys.eighth[e];
        for (const Covered& xs : across[static_cast<std::size_t>(c)]) {
          const auto colour = static_cast<std::size_t>(f.pixel(xs.pixel, ys.pixel));
          if (colour == Mapping::kShownAsText) continue;
          Weight xHalf[2] = {0, 0};
          for (std::size_t e = 0; e < 8; ++e) xHalf[e / 4] += xs.eighth[e];
          for (std::size_t e = 0; e < 8; ++e) {
            w.row[e][colour] += ys.eighth[e] * xs.total;
            w.column[e][colour] += xs.eighth[e] * ys.total;
          }
          for (std::size_t q = 0; q < 4; ++q) w.quadrant[q][colour] += xHalf[q & 1] * yHalf[q >> 1];
          if (colour != 0 && xs.centre >= 0 && ys.centre >= 0) {
            w.litRows |= 1u << ys.centre;
            w.litColumns |= 1u << xs.centre;
            w.litQuadrants |= 1u << (ys.centre / 4 * 2 + xs.centre / 4);
          }
          w.total[colour] += xs.total * ys.total;
        }
      }
      f.out.at(f.area.left + c, f.area.top + r) = bestCell(w, list);
    }
  }
  return f.out;
}

}  // namespace platform::terminal
