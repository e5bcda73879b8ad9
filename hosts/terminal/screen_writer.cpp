#include "hosts/terminal/screen_writer.h"

#include <algorithm>
#include <map>

#include "pc/cp866.h"

namespace platform::terminal {
namespace {

using Look = ScreenWriter::Look;

// A look's colours as they show: reverse video puts each in the other's
// place; the terminal's two defaults are told apart (-1 the default
// foreground, -2 the default background).
int shownForeground(const Look& l) {
  if (l.reverse) return l.background >= 0 ? l.background : -2;
  return l.foreground >= 0 ? l.foreground : -1;
}
int shownBackground(const Look& l) {
  if (l.reverse) return l.foreground >= 0 ? l.foreground : -1;
  return l.background >= 0 ? l.background : -2;
}

bool isBlank(const Look& l) { return l.glyph == U' '; }

std::size_t utf8Length(char32_t ch) {
  if (ch < 0x80) return 1;
  if (ch < 0x800) return 2;
  if (ch < 0x10000) return 3;
  return 4;
}

// SGR strings of the plain form ESC [ digits and semicolons m go out as one.
bool plainSgr(const std::string& s) {
  if (s.size() < 4 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  return std::all_of(s.begin() + 2, s.end() - 1, [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// Appends the attribute strings to `out`, the plain SGR ones run together.
void appendMerged(std::string& out, const std::string* const* pieces, std::size_t count) {
  bool open = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& p = *pieces[i];
    if (p.empty()) continue;
    if (plainSgr(p)) {
      if (open) {
        out.back() = ';';
      } else {
        out += "\x1b[";
        open = true;
      }
      out.append(p, 2, p.size() - 3);
      out += 'm';
    } else {
      out += p;
      open = false;
    }
  }
}

// Drawing by pens is tried where drawing row by row took more than this,
// on screens of at most so many cells, with at most so many pens.
constexpr std::size_t kLeastForPens = 400;
constexpr std::size_t kMostCellsForPens = 200 * 60;
constexpr std::size_t kMostPens = 12;

// The scroll is worth trying only when it puts this many rows in place.
constexpr int kLeastRowsScrolled = 1;

// lookAlike, where every cell of a frame is compared: most are the same
// as shown, and are told so by the first tests.
inline bool alike(const Look& a, const Look& b) {
  if (a.glyph != b.glyph || a.glyph == 0) return false;
  if (isBlank(a)) return shownBackground(a) == shownBackground(b);
  return a.bold == b.bold && a.blink == b.blink && shownForeground(a) == shownForeground(b) &&
         shownBackground(a) == shownBackground(b);
}

}  // namespace

Look lookOf(const Cell& cell, ColourDepth depth) {
  const TermColours c = mapColours(depth, cell.foreground, cell.background);
  Look l;
  l.glyph = cell.glyph == 0 ? U' ' : cell.glyph;
  l.foreground = c.foreground;
  l.background = c.background;
  l.bold = c.bold;
  l.reverse = c.reverse;
  l.blink = cell.blink;
  return l;
}

bool lookAlike(const Look& a, const Look& b) { return alike(a, b); }

ScreenWriter::ScreenWriter(Capabilities capabilities) : caps_(std::move(capabilities)) {
  repUsable_ = !caps_.rep.empty() && !repTail(2).empty();
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 16; ++bg) {
      Cell c;
      c.foreground = static_cast<std::uint8_t>(fg);
      c.background = static_cast<std::uint8_t>(bg);
      colours_[static_cast<std::size_t>(fg * 16 + bg)] = lookOf(c, caps_.depth);
    }
}

const std::string& ScreenWriter::Formatted::operator()(int first, int second) {
  const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32 |
                            static_cast<std::uint32_t>(second);
  auto [it, fresh] = strings_.try_emplace(key);
  if (fresh) it->second = formatted(capability_, first, second);
  return it->second;
}

void ScreenWriter::forget() {
  known_ = false;
  pen_.reset();
  cursor_.reset();
}

std::string ScreenWriter::update(const Frame& frame) {
  // The least that drawing the frame on a cleared screen can take: the
  // clear, and every character but the blanks (which the clear may give).
  // The bottom right cell is not counted: where writing it would scroll
  // the screen, it may have to be left alone.
  std::size_t clearedLeast = caps_.clear.size();
  wanted_.clear();
  wanted_.reserve(frame.cells().size());
  for (const Cell& c : frame.cells()) {
    Look l = colours_[static_cast<std::size_t>((c.foreground & 15) * 16 + (c.background & 15))];
    l.glyph = c.glyph == 0 ? U' ' : c.glyph;
    l.blink = c.blink;
    if (!isBlank(l)) clearedLeast += utf8Length(l.glyph);
    wanted_.push_back(l);
  }
  if (!wanted_.empty() && !isBlank(wanted_.back())) clearedLeast -= utf8Length(wanted_.back().glyph);
  const std::vector<Look>& wanted = wanted_;
  if (!known_ || frame.columns() != columns_ || frame.rows() != rows_) {
    if (frame.columns() != columns_ || frame.rows() != rows_) {
      // A new size: what a larger one took goes back.
      std::vector<Look>(wanted.size()).swap(shown_);
      kept_ = Rows();
      best_.rows = Rows();
      std::string().swap(best_.bytes);
      if (wanted_.capacity() > 2 * wanted.size()) wanted_.shrink_to_fit();
    }
    columns_ = frame.columns();
    rows_ = frame.rows();
    shown_.assign(wanted.size(), Look{});
    known_ = true;
    if (!byPensWorthTrying(wanted)) {
      drawCleared(wanted, false);
      return std::move(out_);
    }
    const Modes start{pen_, cursor_, regionSet_};
    touched_.assign(static_cast<std::size_t>(rows_), false);
    kept_.clear();
    trying_ = true;
    drawCleared(wanted, false);
    weigh(true, start);
    drawCleared(wanted, true);
    weigh(false, start);
    return keepBest();
  }
  // The cells that changed as they stand are drawn first, and most often
  // that is all: the screen cleared first is tried only where it could be
  // shorter (as between a text screen and a picture), and a scroll only
  // where rows moved. Each other way starts from the same state, and what
  // a way did is taken back once it is weighed; the shortest is kept.
  const std::vector<Scroll> moves = scrolls(wanted);
  const Modes start{pen_, cursor_, regionSet_};
  touched_.assign(static_cast<std::size_t>(rows_), false);
  kept_.clear();
  trying_ = true;
  draw(wanted, std::nullopt, std::nullopt, false);
  const bool clearedMayWin = out_.size() > clearedLeast;
  // Drawing pen by pen pays where many cells change in a few pens, each
  // set once instead of once a row.
  const bool byPens = out_.size() > kLeastForPens && byPensWorthTrying(wanted);
  if (out_.empty() || (!clearedMayWin && moves.empty() && !byPens)) {
    trying_ = false;
    return std::move(out_);
  }
  weigh(true, start);
  if (byPens) {
    draw(wanted, std::nullopt, std::nullopt, true);
    weigh(false, start);
  }
  if (clearedMayWin) {
    drawCleared(wanted, false);
    weigh(false, start);
    if (byPens) {
      drawCleared(wanted, true);
      weigh(false, start);
    }
  }
  for (const Scroll& s : moves) {
    std::vector<std::optional<int>> fills{std::nullopt};
    for (const int b : enteringBackgrounds(wanted, s)) fills.push_back(b);
    for (const auto& fill : fills) {
      draw(wanted, s, fill, false);
      weigh(false, start);
    }
  }
  return keepBest();
}

// The best way weighed becomes what the terminal shows.
std::string ScreenWriter::keepBest() {
  trying_ = false;
  const auto width = static_cast<std::ptrdiff_t>(columns_);
  for (std::size_t i = 0; i < best_.rows.numbers.size(); ++i)
    std::copy_n(best_.rows.cells.begin() + static_cast<std::ptrdiff_t>(i) * width, width,
                shown_.begin() + static_cast<std::ptrdiff_t>(index(best_.rows.numbers[i], 0)));
  pen_ = best_.modes.pen;
  cursor_ = best_.modes.cursor;
  regionSet_ = best_.modes.regionSet;
  return std::move(best_.bytes);
}

void ScreenWriter::keepRow(int row) {
  touched_[static_cast<std::size_t>(row)] = true;
  kept_.numbers.push_back(row);
  const auto from = shown_.begin() + static_cast<std::ptrdiff_t>(index(row, 0));
  kept_.cells.insert(kept_.cells.end(), from, from + columns_);
}

// The way just tried is kept when it is the first or shorter than the
// best so far; then all it did is taken back.
void ScreenWriter::weigh(bool first, const Modes& start) {
  if (first || out_.size() < best_.bytes.size()) {
    best_.bytes.swap(out_);
    best_.rows.clear();
    for (const int r : kept_.numbers) {
      best_.rows.numbers.push_back(r);
      const auto from = shown_.begin() + static_cast<std::ptrdiff_t>(index(r, 0));
      best_.rows.cells.insert(best_.rows.cells.end(), from, from + columns_);
    }
    best_.modes = Modes{pen_, cursor_, regionSet_};
  }
  const auto width = static_cast<std::ptrdiff_t>(columns_);
  for (std::size_t i = 0; i < kept_.numbers.size(); ++i) {
    const int r = kept_.numbers[i];
    std::copy_n(kept_.cells.begin() + static_cast<std::ptrdiff_t>(i) * width, width,
                shown_.begin() + static_cast<std::ptrdiff_t>(index(r, 0)));
    touched_[static_cast<std::size_t>(r)] = false;
  }
  kept_.clear();
  pen_ = start.pen;
  cursor_ = start.cursor;
  regionSet_ = start.regionSet;
  out_.clear();
}

void ScreenWriter::drawCleared(const std::vector<Look>& wanted, bool byPens) {
  out_.clear();
  clearAll(wanted);
  drawRows(wanted, byPens);
}

bool ScreenWriter::byPensWorthTrying(const std::vector<Look>& wanted) const {
  return wanted.size() <= kMostCellsForPens;
}

// Every row drawn; by pens: first the glyphs of one pen in every row,
// then those of the next pen (the pen in force first, the rest as they
// first come), each with the blanks between them that its pen can write;
// what is left, row by row.
void ScreenWriter::drawRows(const std::vector<Look>& wanted, bool byPens) {
  if (byPens) {
    std::vector<Pen> pens;
    if (pen_) pens.push_back(*pen_);
    // Which pass draws each cell that changed: the glyph's pen, or for a
    // blank the pen of the nearest glyph in its row that writes its
    // background, after it or else before it; none (-1): the last pass.
    std::vector<int> owner(wanted.size(), -1);
    const auto penOf = [](const Look& l) { return Pen{l.foreground, l.background, l.bold, l.reverse, l.blink}; };
    const auto writes = [](const Pen& p) {
      return shownBackground(Look{U' ', p.foreground, p.background, p.bold, p.reverse, p.blink});
    };
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const Look& l = wanted[i];
      if (isBlank(l) || alike(l, shown_[i])) continue;
      const Pen p = penOf(l);
      auto it = std::find(pens.begin(), pens.end(), p);
      if (it == pens.end()) {
        if (pens.size() == kMostPens) return drawRows(wanted, false);
        it = pens.insert(pens.end(), p);
      }
      owner[i] = static_cast<int>(it - pens.begin());
    }
    for (int r = 0; r < rows_; ++r) {
      const std::size_t from = index(r, 0), to = from + static_cast<std::size_t>(columns_);
      for (std::size_t i = from; i < to; ++i) {
        const Look& l = wanted[i];
        if (!isBlank(l) || alike(l, shown_[i])) continue;
        const int bg = shownBackground(l);
        const auto fits = [&](std::size_t j) {
          return owner[j] >= 0 && !isBlank(wanted[j]) && writes(pens[static_cast<std::size_t>(owner[j])]) == bg;
        };
        std::size_t j = i + 1;
        while (j < to && isBlank(wanted[j]) && shownBackground(wanted[j]) == bg) ++j;
        if (j < to && fits(j)) {
          owner[i] = owner[j];
          continue;
        }
        std::size_t k = i;
        while (k > from && isBlank(wanted[k - 1]) && shownBackground(wanted[k - 1]) == bg) --k;
        if (k > from && fits(k - 1)) owner[i] = owner[k - 1];
      }
    }
    for (std::size_t p = 0; p < pens.size(); ++p) {
      pass_.assign(wanted.size(), 0);
      bool any = false;
      for (std::size_t i = 0; i < wanted.size(); ++i)
        if (owner[i] == static_cast<int>(p)) {
          pass_[i] = 1;
          any = true;
        }
      if (!any) continue;
      for (int r = 0; r < rows_; ++r) drawRow(r, wanted);
    }
    pass_.clear();
  }
  for (int r = 0; r < rows_; ++r) drawRow(r, wanted);
}

void ScreenWriter::draw(const std::vector<Look>& wanted, std::optional<Scroll> scroll, std::optional<int> fill,
                        bool byPens) {
  out_.clear();
  if (scroll) applyScroll(*scroll, fill);
  drawRows(wanted, byPens);
  endRegion();
}

// The whole screen cleared to the background most of the frame stands on,
// where clearing fills with the colour in force; to the default otherwise.
void ScreenWriter::clearAll(const std::vector<Look>& wanted) {
  if (caps_.clear.empty()) {
    // Nothing clears this terminal: what it shows is not known, and every
    // cell is drawn.
    for (int r = 0; r < rows_; ++r)
      for (int k = 0; k < columns_; ++k) show(r, k, Look{});
    return;
  }
  std::map<int, int> counts;
  for (const Look& l : wanted)
    if (isBlank(l) && !l.reverse) ++counts[l.background];
  int background = -1;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) {
      most = n;
      background = colour;
    }
  if (!caps_.bce) background = -1;
  pen_.reset();
  penForBlank(background, false, -1);
  out_ += caps_.clear;
  for (int r = 0; r < rows_; ++r) erased(r, 0, columns_);
  cursor_ = Cursor{0, 0};
}

// The rows that `scroll` moves, moved on the terminal: the scrolling
// region set, the cursor to its edge, the lines scrolled, the region back
// to the whole screen. The lines that come in are blank, in `fill` where
// erasing fills with the colour in force.
void ScreenWriter::applyScroll(const Scroll& s, std::optional<int> fill) {
  const bool whole = s.top == 0 && s.bottom == rows_ - 1;
  // The lines come in blank in the pen's background; never reversed.
  if (fill) penForBlank(*fill, false, pen_ ? pen_->foreground : -1);
  else if (!pen_ || pen_->reverse) penForBlank(pen_ ? pen_->background : -1, false, -1);
  if (!whole) {
    out_ += csr_(s.top, s.bottom);
    cursor_.reset();
  }
  const int n = s.lines > 0 ? s.lines : -s.lines;
  // ECMA-48's SU and SD scroll the region wherever the cursor stands;
  // ind and ri are line feeds, useful only at the region's edge.
  const std::string& byOne = s.lines > 0 ? caps_.ind1 : caps_.ri1;
  const std::string& many = s.lines > 0 ? caps_.indn : caps_.rin;
  if (!byOne.empty()) {
    out_ += n == 1 ? byOne : (s.lines > 0 ? indn_ : rin_)(n);
  } else {
    out_ += cup_(s.lines > 0 ? s.bottom : s.top, 0);
    if (n > 1 && !many.empty()) out_ += (s.lines > 0 ? indn_ : rin_)(n);
    else
      for (int i = 0; i < n; ++i) out_ += s.lines > 0 ? caps_.ind : caps_.ri;
    cursor_ = Cursor{s.lines > 0 ? s.bottom : s.top, 0};
  }
  if (s.lines > 0) {
    for (int r = s.top; r <= s.bottom - n; ++r)
      for (int k = 0; k < columns_; ++k) show(r, k, shownAt(r + n, k));
    for (int r = s.bottom - n + 1; r <= s.bottom; ++r) erased(r, 0, columns_);
  } else {
    for (int r = s.bottom; r >= s.top + n; --r)
      for (int k = 0; k < columns_; ++k) show(r, k, shownAt(r - n, k));
    for (int r = s.top; r < s.top + n; ++r) erased(r, 0, columns_);
  }
  // The region stays set while the rows are drawn and goes back to the
  // whole screen at the end.
  regionSet_ = !whole;
}

void ScreenWriter::endRegion() {
  if (!regionSet_) return;
  out_ += caps_.csrWhole.empty() ? csr_(0, rows_ - 1) : caps_.csrWhole;
  regionSet_ = false;
  cursor_.reset();
}

// A row as it looks, for finding rows that moved: blanks by what they
// show, other cells by glyph and attributes.
static std::size_t rowHash(const std::vector<Look>& cells, std::size_t from, int columns) {
  std::size_t h = 1469598103934665603ull;
  auto mix = [&](std::size_t v) { h = (h ^ v) * 1099511628211ull; };
  for (int k = 0; k < columns; ++k) {
    const Look& l = cells[from + static_cast<std::size_t>(k)];
    if (isBlank(l)) {
      mix(0x20);
      mix(static_cast<std::size_t>(shownBackground(l) + 2));
    } else {
      mix(l.glyph);
      mix(static_cast<std::size_t>(shownForeground(l) + 2) * 512 + static_cast<std::size_t>(shownBackground(l) + 2));
      mix((l.bold ? 1u : 0u) | (l.blink ? 4u : 0u) | (l.glyph == 0 ? 8u : 0u));
    }
  }
  return h;
}

// The moves worth trying: for each distance, the longest run of rows that
// the move puts in place and that are not in place now; the few that put
// the most rows in place.
std::vector<ScreenWriter::Scroll> ScreenWriter::scrolls(const std::vector<Look>& wanted) const {
  constexpr std::size_t kTried = 2;
  std::vector<std::pair<int, Scroll>> found;
  const bool canUp = !caps_.ind.empty();
  const bool canDown = !caps_.ri.empty();
  if (rows_ < 2 || (!canUp && !canDown)) return {};
  // Each row of the frame and of the screen numbered by how it looks: a
  // wanted row looks like a shown one when their numbers are the same.
  // Rows are told apart by their hash first, cell by cell only when it is
  // the same.
  struct Kind {
    const Look* cells;
    std::size_t next;  // the kind before it of the same hash, or none
  };
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<Kind> kinds;
  std::unordered_map<std::size_t, std::size_t> latest;
  kinds.reserve(static_cast<std::size_t>(rows_) * 2);
  latest.reserve(static_cast<std::size_t>(rows_) * 2);
  auto kindOf = [&](const std::vector<Look>& cells, int row) {
    const std::size_t from = index(row, 0);
    const Look* first = cells.data() + from;
    auto [it, fresh] = latest.try_emplace(rowHash(cells, from, columns_), kNone);
    for (std::size_t i = it->second; i != kNone; i = kinds[i].next)
      if (std::equal(first, first + columns_, kinds[i].cells, alike)) return i;
    kinds.push_back({first, it->second});
    return it->second = kinds.size() - 1;
  };
  std::vector<std::size_t> want(static_cast<std::size_t>(rows_)), shown(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) {
    want[static_cast<std::size_t>(r)] = kindOf(wanted, r);
    shown[static_cast<std::size_t>(r)] = kindOf(shown_, r);
  }
  auto rowAlike = [&](int wantedRow, int shownRow) {
    return want[static_cast<std::size_t>(wantedRow)] == shown[static_cast<std::size_t>(shownRow)];
  };
  std::vector<bool> inPlace(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) inPlace[static_cast<std::size_t>(r)] = rowAlike(r, r);
  // The rows that come in are drawn while the region is set; where writing
  // a row's last column wraps at once (margins without the deferred wrap),
  // that column on the region's bottom row would scroll the region.
  const bool regionsUsable = !caps_.csr.empty() && (caps_.xenl || !caps_.am);
  for (int n = 1; n < rows_; ++n) {
    for (const int direction : {1, -1}) {
      if ((direction > 0 && !canUp) || (direction < 0 && !canDown)) continue;
      int runStart = -1, gain = 0;
      auto close = [&](int runEnd) {
        if (runStart >= 0 && gain >= kLeastRowsScrolled) {
          const Scroll s = direction > 0 ? Scroll{runStart, runEnd + n, n} : Scroll{runStart - n, runEnd, -n};
          if (regionsUsable || (s.top == 0 && s.bottom == rows_ - 1)) found.push_back({gain, s});
        }
        runStart = -1;
        gain = 0;
      };
      const int from = direction > 0 ? 0 : n, to = direction > 0 ? rows_ - n : rows_;
      for (int r = from; r < to; ++r) {
        if (rowAlike(r, r + direction * n)) {
          if (runStart < 0) runStart = r;
          gain += inPlace[static_cast<std::size_t>(r)] ? 0 : 1;
        } else {
          close(r - 1);
        }
      }
      close(to - 1);
    }
  }
  // The most rows put in place first; of those, the shortest move.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Scroll> tried;
  for (std::size_t i = 0; i < found.size() && i < kTried; ++i) tried.push_back(found[i].second);
  return tried;
}

// The backgrounds the lines a scroll brings in stand on, the commonest
// first: each is worth trying as the colour those lines come in blank in,
// where erasing fills with the colour in force.
std::vector<int> ScreenWriter::enteringBackgrounds(const std::vector<Look>& wanted, const Scroll& s) const {
  constexpr std::size_t kTried = 3;
  if (!caps_.bce) return {};
  const int n = s.lines > 0 ? s.lines : -s.lines;
  const int first = s.lines > 0 ? s.bottom - n + 1 : s.top;
  std::map<int, int> counts;
  for (int r = first; r < first + n; ++r)
    for (int k = 0; k < columns_; ++k)
      if (const Look& l = wanted[index(r, k)]; !l.reverse) ++counts[l.background];
  std::vector<std::pair<int, int>> byCount;
  for (const auto& [colour, count] : counts)
    if (!(pen_ && !pen_->reverse && pen_->background == colour)) byCount.push_back({count, colour});
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> backgrounds;
  for (std::size_t i = 0; i < byCount.size() && i < kTried; ++i) backgrounds.push_back(byCount[i].second);
  return backgrounds;
}

void ScreenWriter::drawRow(int row, const std::vector<Look>& wanted) {
  const auto want = [&](int k) -> const Look& { return wanted[index(row, k)]; };
  const auto differs = [&](int k) {
    return (pass_.empty() || pass_[index(row, k)] != 0) && !alike(want(k), shownAt(row, k));
  };
  int next = 0;
  while (next < columns_ && !differs(next)) ++next;
  if (next == columns_) return;
  // The blanks the row ends in, one background: erased in one go where
  // erasing fills with that colour.
  int tail = columns_;
  while (tail > 0 && isBlank(want(tail - 1)) && blankFits(want(tail - 1)) &&
         shownBackground(want(tail - 1)) == shownBackground(want(columns_ - 1)))
    --tail;
  bool eraseTail = tail < columns_ && !caps_.el.empty();

  int k = next;
  while (k < columns_) {
    if (!differs(k)) {
      // Unchanged cells up to the next change: written again when that is
      // cheaper than moving over them.
      int g = k;
      while (g < columns_ && !differs(g)) ++g;
      if (g == columns_) return;
      std::size_t rewrite = 0;
      bool cheap = pen_.has_value() && cursor_ && cursor_->row == row && cursor_->column == k;
      for (int i = k; cheap && i < g; ++i) {
        const Look& l = want(i);
        cheap = isBlank(l) ? !l.reverse && shownBackground(Look{U' ', pen_->foreground, pen_->background, pen_->bold,
                                                                pen_->reverse, pen_->blink}) == shownBackground(l)
                           : penShows(l);
        rewrite += utf8Length(l.glyph);
      }
      const std::string& move = cup_(row, g);
      const std::string& forward = cuf_(g - k);
      const std::size_t moveCost = forward.empty() ? move.size() : std::min(move.size(), forward.size());
      if (cheap && rewrite <= moveCost) {
        for (int i = k; i < g; ++i) writeCell(row, i, want(i));
      }
      k = g;
      continue;
    }
    if (eraseTail && k >= tail &&
        caps_.el.size() + penCost(want(k).background, false) >= writtenCost(columns_ - k, want(k).background))
      eraseTail = false;
    if (eraseTail && k >= tail) {
      moveTo(row, k);
      penForBlank(want(k).background, false, pen_ ? pen_->foreground : -1);
      out_ += caps_.el;
      erased(row, k, columns_);
      return;
    }
    // A stretch of changed blanks on one background: erased where that is
    // shorter than writing them.
    if (isBlank(want(k)) && blankFits(want(k)) && !caps_.ech.empty()) {
      int end = k;
      while (end < columns_ && end < (eraseTail ? tail : columns_) && isBlank(want(end)) &&
             shownBackground(want(end)) == shownBackground(want(k)))
        ++end;
      const int n = end - k;
      const std::string& erase = ech_(n);
      const bool more = end < columns_ && [&] {
        for (int i = end; i < columns_; ++i)
          if (differs(i)) return true;
        return false;
      }();
      const std::size_t after = more ? cuf_(n).size() : 0;
      if (erase.size() + after + penCost(want(k).background, false) < writtenCost(n, want(k).background)) {
        moveTo(row, k);
        penForBlank(want(k).background, false, pen_ ? pen_->foreground : -1);
        out_ += erase;
        erased(row, k, end);
        k = end;
        continue;
      }
    }
    moveTo(row, k);
    // A blank before a character on the same background takes the
    // character's whole pen, set once for both.
    if (isBlank(want(k)) && !want(k).reverse && !(pen_ && !pen_->reverse && pen_->background == want(k).background) &&
        !(pen_ && pen_->reverse && pen_->foreground == want(k).background)) {
      int j = k + 1;
      while (j < columns_ && isBlank(want(j)) && shownBackground(want(j)) == shownBackground(want(k))) ++j;
      if (j < columns_ && differs(j) && !want(j).reverse && want(j).background == want(k).background) {
        const Look& next = want(j);
        setPen(Pen{next.foreground, next.background, next.bold, next.reverse, next.blink}, true);
      }
    }
    writeCell(row, k, want(k));
    k += 1 + repeat(row, k, eraseTail ? tail : columns_, wanted);
  }
}

// The cells after `column` that look as it does, up to `end`, shown by
// repeating its character where that is shorter than writing them.
int ScreenWriter::repeat(int row, int column, int end, const std::vector<Look>& wanted) {
  if (!repUsable_ || !cursor_ || cursor_->column != column + 1) return 0;
  // The bottom right cell stays out where writing it would scroll.
  if (row == rows_ - 1 && caps_.am && !caps_.xenl) end = std::min(end, columns_ - 1);
  const Look& first = wanted[index(row, column)];
  // A space repeated shows the pen's background, which any blank of that
  // background takes.
  const auto same = [&](const Look& l) {
    return isBlank(first) ? isBlank(l) && shownBackground(l) == shownBackground(first) : l == first;
  };
  int n = 0;
  while (column + 1 + n < end && same(wanted[index(row, column + 1 + n)])) ++n;
  if (n == 0) return 0;
  const std::string& tail = repTail(n);
  if (tail.empty() || tail.size() >= static_cast<std::size_t>(n) * utf8Length(first.glyph)) return 0;
  out_ += tail;
  const Look shown = shownAt(row, column);
  for (int i = 1; i <= n; ++i) show(row, column + i, shown);
  // A repeat that stops just short of the last column leaves some
  // terminals (libvterm) about to wrap already: the next write there
  // moves first.
  if (column + 1 + n >= columns_ - 1) cursor_.reset();
  else cursor_ = Cursor{row, column + 1 + n};
  return n;
}

// The repeat capability formatted for `n` more of a character, the
// character itself left out; empty where the capability does not put the
// character first.
const std::string& ScreenWriter::repTail(int n) {
  auto [it, fresh] = repTails_.try_emplace(n);
  if (fresh) {
    const std::string full = formatted(caps_.rep, 'x', n + 1);
    if (full.size() > 1 && full[0] == 'x' && full.find('x', 1) == std::string::npos) it->second = full.substr(1);
  }
  return it->second;
}

// The bytes that setting the pen for blanks on `background` takes from
// the pen in force: for erasing, or for spaces written.
std::size_t ScreenWriter::penCost(int background, bool written) {
  const std::optional<Pen> pen = pen_;
  std::string saved;
  saved.swap(out_);
  penForBlank(background, false, pen_ ? pen_->foreground : -1, written);
  const std::size_t cost = out_.size();
  out_.swap(saved);
  pen_ = pen;
  return cost;
}

// The bytes of `n` spaces on `background` written, repeated where the
// terminal repeats.
std::size_t ScreenWriter::writtenCost(int n, int background) {
  std::size_t spaces = static_cast<std::size_t>(n);
  if (repUsable_ && n > 2) spaces = std::min(spaces, 1 + repTail(n - 1).size());
  return spaces + penCost(background, true);
}

bool ScreenWriter::blankFits(const Look& l) const { return !l.reverse && (caps_.bce || l.background == -1); }

void ScreenWriter::erased(int row, int from, int to) {
  const int background = caps_.bce && pen_ ? pen_->background : -1;
  for (int k = from; k < to; ++k) show(row, k, Look{U' ', -1, background, false, false, false});
}

void ScreenWriter::moveTo(int row, int column) {
  if (cursor_ && cursor_->row == row && cursor_->column == column) return;
  const std::string* best = &cup_(row, column);
  auto consider = [&](const std::string& s) {
    if (!s.empty() && s.size() < best->size()) best = &s;
  };
  static const std::string kReturn = "\r";
  if (cursor_ && cursor_->row == row) {
    consider(hpa_(column));
    if (column > cursor_->column) consider(cuf_(column - cursor_->column));
    if (column == cursor_->column - 1) consider(caps_.cub1);
    if (column == 0) consider(kReturn);
  }
  out_ += *best;
  cursor_ = Cursor{row, column};
}

// The bytes that take the pen from `from` to `t`.
void ScreenWriter::penBytes(const std::optional<Pen>& from, const Pen& t, std::string& out) {
  const std::string* pieces[7];
  std::size_t count = 0;
  Pen p = from.value_or(Pen{});
  if (!from || (p.bold && !t.bold) || (p.blink && !t.blink) || (p.reverse && !t.reverse && caps_.exitReverse.empty())) {
    pieces[count++] = &caps_.sgr0;
    p = Pen{};
  }
  if (p.reverse && !t.reverse) pieces[count++] = &caps_.exitReverse;
  if (t.bold && !p.bold) pieces[count++] = &caps_.bold;
  if (t.reverse && !p.reverse) pieces[count++] = &caps_.rev;
  if (t.blink && !p.blink) pieces[count++] = &caps_.blink;
  if ((t.foreground < 0 && p.foreground >= 0) || (t.background < 0 && p.background >= 0)) {
    pieces[count++] = &caps_.op;
    p.foreground = p.background = -1;
  }
  if (t.foreground != p.foreground) pieces[count++] = &setaf_(t.foreground);
  if (t.background != p.background) pieces[count++] = &setab_(t.background);
  appendMerged(out, pieces, count);
}

// A glyph in two colours shows the same in their reverse: the two colours
// swapped and reverse video toggled, which is often a few bytes where
// setting the colours is a score (the menu's bar is the reverse of its
// rows).
std::optional<ScreenWriter::Pen> ScreenWriter::swapped(const Pen& t) const {
  if (t.foreground < 0 || t.background < 0 || t.bold || caps_.rev.empty()) return std::nullopt;
  return Pen{t.background, t.foreground, false, !t.reverse, t.blink};
}

bool ScreenWriter::penShows(const Look& l) const {
  if (!pen_) return false;
  const Pen t{l.foreground, l.background, l.bold, l.reverse, l.blink};
  if (*pen_ == t) return true;
  const auto s = swapped(t);
  return s && *pen_ == *s;
}

void ScreenWriter::setPen(const Pen& t, bool mayReverse) {
  if (pen_ && *pen_ == t) return;
  std::string& direct = penScratch_;
  direct.clear();
  penBytes(pen_, t, direct);
  if (const auto s = mayReverse ? swapped(t) : std::nullopt) {
    if (pen_ && *pen_ == *s) return;
    std::string& other = penScratch2_;
    other.clear();
    penBytes(pen_, *s, other);
    if (other.size() < direct.size()) {
      out_ += other;
      pen_ = *s;
      return;
    }
  }
  out_ += direct;
  pen_ = t;
}

// A blank needs only its background (or, reversed, its foreground): the
// rest of the pen stays as it is.
void ScreenWriter::penForBlank(int background, bool reverse, int foreground, bool written) {
  if (pen_ && !reverse && !pen_->reverse && pen_->background == background) return;
  // A space written in reverse video shows the pen's foreground.
  if (written && pen_ && !reverse && pen_->reverse && background >= 0 && pen_->foreground == background) return;
  Pen t = pen_.value_or(Pen{});
  t.reverse = reverse;
  if (reverse) {
    t.foreground = foreground;
  } else {
    t.background = background;
    t.foreground = pen_ ? pen_->foreground : foreground;
  }
  setPen(t);
}

void ScreenWriter::writeCell(int row, int column, const Look& look) {
  // With automatic margins and no deferred wrap, the last cell of the last
  // row would scroll the screen: margins off for it, or the cell pushed
  // into place from the left, or else left alone.
  const bool lastCell = row == rows_ - 1 && column == columns_ - 1;
  const bool guard = lastCell && caps_.am && !caps_.xenl;
  if (guard && (caps_.rmam.empty() || caps_.smam.empty())) {
    if (!pushIntoLastCell(row, look)) show(row, column, look);
    return;
  }
  if (guard) {
    setPenFor(look);
    out_ += caps_.rmam;
    cp866::appendUtf8(out_, look.glyph);
    out_ += caps_.smam;
    show(row, column, asWritten(look));
  } else {
    put(row, column, look);
  }
  // Past the last column the cursor waits to wrap, or has: either way it
  // is not known where the next character would go.
  if (column + 1 >= columns_) cursor_.reset();
  else cursor_ = Cursor{row, column + 1};
}

void ScreenWriter::setPenFor(const Look& look) {
  if (isBlank(look)) penForBlank(look.background, look.reverse, look.foreground, true);
  else setPen(Pen{look.foreground, look.background, look.bold, look.reverse, look.blink}, true);
}

// A blank shows the whole pen it was written in, not only its background.
ScreenWriter::Look ScreenWriter::asWritten(const Look& look) const {
  if (!isBlank(look) || !pen_) return look;
  return Look{U' ', pen_->foreground, pen_->background, pen_->bold, pen_->reverse, pen_->blink};
}

void ScreenWriter::put(int row, int column, const Look& look) {
  setPenFor(look);
  cp866::appendUtf8(out_, look.glyph);
  show(row, column, asWritten(look));
}

// A terminal that wraps as soon as its last column is written, and cannot
// be told not to, scrolls when the bottom right cell is written. The cell
// goes one column to its left instead, and the cell that stands there is
// written again in front of it by inserting (one blank inserted, or insert
// mode): that pushes it into the last column, and the cursor never gets
// past it. Whether the terminal can do that.
bool ScreenWriter::pushIntoLastCell(int row, const Look& look) {
  const int before = columns_ - 2;
  if (before < 0) return false;
  const Look left = shownAt(row, before);
  if (left.glyph == 0) return false;
  const std::string& insertBlank = caps_.ich1.empty() ? ich_(1) : caps_.ich1;
  const bool insertMode = !caps_.smir.empty() && !caps_.rmir.empty();
  if (insertBlank.empty() && !insertMode) return false;
  moveTo(row, before);
  put(row, columns_ - 1, look);
  cursor_ = Cursor{row, before + 1};
  moveTo(row, before);
  const bool byBlank = !insertBlank.empty() && (!insertMode || insertBlank.size() <= caps_.smir.size() + caps_.rmir.size());
  out_ += byBlank ? insertBlank : caps_.smir;
  put(row, before, left);
  if (!byBlank) out_ += caps_.rmir;
  cursor_ = Cursor{row, before + 1};
  return true;
}

}  // namespace platform::terminal
