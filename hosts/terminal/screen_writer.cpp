#include "hosts/terminal/screen_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <tuple>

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

// Two parts of rows that look alike: most often they are the same to the
// byte, which is told at once.
bool rowsAlike(const Look* a, const Look* b, int count) {
  if (std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(Look)) == 0) return true;
  return std::equal(a, a + count, b, [](const Look& x, const Look& y) { return alike(x, y); });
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

ScreenWriter::ScreenWriter(Capabilities capabilities) : caps_(std::move(capabilities)), entryBce_(caps_.bce) {
  repUsable_ = !caps_.rep.empty() && !repTail(2).empty();
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 16; ++bg) {
      Cell c;
      c.foreground = static_cast<std::uint8_t>(fg);
      c.background = static_cast<std::uint8_t>(bg);
      const auto pair = static_cast<std::size_t>(fg * 16 + bg);
      colours_[pair] = lookOf(c, caps_.depth);
      Look blank = colours_[pair];
      blank.glyph = U' ';
      blankKeys_[pair] = cellKey(blank);
      // A glyph's key but for the glyph itself and blinking.
      Look glyph = colours_[pair];
      glyph.glyph = 0;
      glyph.blink = false;
      glyphKeys_[pair] = cellKey(glyph);
    }
}

ScreenWriter::Formatted::Formatted(const std::string& capability) : capability_(capability) {
  // Text, %i (both parameters counted from 1) and %p1%d or %p2%d, nothing
  // else.
  Piece piece;
  for (std::size_t i = 0; i < capability.size();) {
    if (capability[i] != '%') {
      piece.text += capability[i++];
      continue;
    }
    const std::string_view rest = std::string_view(capability).substr(i);
    if (rest.starts_with("%i") && pieces_.empty()) {
      incremented_ = true;
      i += 2;
    } else if (rest.starts_with("%p1%d") || rest.starts_with("%p2%d")) {
      piece.parameter = rest[2] - '0';
      pieces_.push_back(std::move(piece));
      piece = Piece{};
      i += 5;
    } else {
      pieces_.clear();
      return;
    }
  }
  pieces_.push_back(std::move(piece));
  plain_ = !capability.empty();
}

const std::string& ScreenWriter::Formatted::operator()(int first, int second) {
  if (plain_) {
    std::string& out = made_[next_];
    next_ = 1 - next_;
    out.clear();
    for (const Piece& p : pieces_) {
      out += p.text;
      if (p.parameter == 0) continue;
      const int value = (p.parameter == 1 ? first : second) + (incremented_ ? 1 : 0);
      char digits[12];
      const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
      out.append(digits, end);
    }
    return out;
  }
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
  regionSet_ = true;
}

void ScreenWriter::useBackgroundErase(bool fills) {
  const bool before = caps_.bce;
  caps_.bce = fills && entryBce_;
  if (!before || caps_.bce || !known_) return;
  // Which blanks in colour were erased and which written is not kept: all
  // of them are drawn again, once.
  for (int r = 0; r < rows_; ++r) {
    bool changed = false;
    for (int k = 0; k < columns_; ++k) {
      Look& l = shown_[index(r, k)];
      if (!isBlank(l) || l.reverse || l.background < 0) continue;
      l = Look{};
      changed = true;
    }
    if (!changed) continue;
    shownKind_[static_cast<std::size_t>(r)] = kNoKind;
    shownHash_[static_cast<std::size_t>(r)] = kStaleRow;
  }
}

std::string ScreenWriter::update(const Frame& frame) {
  // The least that drawing the frame on a cleared screen can take: the
  // clear, and every character but the blanks (which the clear may give).
  // The bottom right cell is not counted: where writing it would scroll
  // the screen, it may have to be left alone.
  std::size_t clearedLeast = caps_.clear.size();
  wanted_.resize(frame.cells().size());
  wantHash_.resize(static_cast<std::size_t>(frame.rows()));
  const Cell* cell = frame.cells().data();
  Look* look = wanted_.data();
  for (int r = 0; r < frame.rows(); ++r) {
    RowHash h;
    for (int k = 0; k < frame.columns(); ++k, ++cell, ++look) {
      const std::size_t pair = static_cast<std::size_t>((cell->foreground & 15) * 16 + (cell->background & 15));
      *look = colours_[pair];
      look->blink = cell->blink;
      if (cell->glyph == 0 || cell->glyph == U' ') {
        look->glyph = U' ';
        h.add(blankKeys_[pair]);
      } else {
        look->glyph = cell->glyph;
        clearedLeast += utf8Length(cell->glyph);
        h.add(glyphKeys_[pair] | cell->glyph | static_cast<std::uint64_t>(cell->blink) << 54);
      }
    }
    wantHash_[static_cast<std::size_t>(r)] = h.value();
  }
  if (!wanted_.empty() && !isBlank(wanted_.back())) clearedLeast -= utf8Length(wanted_.back().glyph);
  const std::vector<Look>& wanted = wanted_;
  if (!known_ || frame.columns() != columns_ || frame.rows() != rows_) {
    if (frame.columns() != columns_ || frame.rows() != rows_) {
      // A new size: what a larger one took goes back.
      std::vector<Look>(wanted.size()).swap(shown_);
      kept_ = Rows();
      best_.rows = Rows();
      kinds_ = {};
      latest_ = {};
      std::string().swap(best_.bytes);
      std::vector<char>().swap(pass_);
      std::vector<char>().swap(alone_);
      std::vector<char>().swap(changed_);
      if (wanted_.capacity() > 2 * wanted.size()) wanted_.shrink_to_fit();
    }
    columns_ = frame.columns();
    rows_ = frame.rows();
    shown_.assign(wanted.size(), Look{});
    wantKind_.assign(static_cast<std::size_t>(rows_), kNoKind);
    shownKind_.assign(static_cast<std::size_t>(rows_), kNoKind);
    shownHash_.assign(static_cast<std::size_t>(rows_), kStaleRow);
    asWanted_.assign(static_cast<std::size_t>(rows_), 0);
    known_ = true;
    // The screen cleared and drawn row by row, which is all a short frame
    // (a picture's first) needs; where that is long, the ways pen by pen
    // and with boxes cleared are tried beside it, each from the same start
    // (a cleared screen leaves nothing of the way before but the modes).
    const Modes start{pen_, cursor_, regionSet_};
    drawCleared(wanted, false);
    if (out_.size() <= kLeastForPens || !byPensWorthTrying(wanted)) return std::move(out_);
    pen_ = start.pen;
    cursor_ = start.cursor;
    regionSet_ = start.regionSet;
    startTrying();
    for (const bool boxes : {false, true}) {
      if (boxes && !boxesUsable()) continue;
      drawCleared(wanted, false, boxes);
      weigh(start);
      drawCleared(wanted, true, boxes);
      weigh(start);
    }
    return keepBest();
  }
  // The cells that changed as they stand are drawn first where no rows
  // moved, and most often that is all: the screen cleared first is tried
  // only where it could be shorter (as between a text screen and a
  // picture), drawing pen by pen only where many cells changed. Where rows
  // moved, their scrolls go first: the right one is short, and every way
  // tried after it gives up as soon as it is longer than the best so far.
  // Each way starts from the same state, and what a way did is taken back
  // once it is weighed; the shortest is kept.
  numberRows(wanted, 0, columns_ - 1, wantKind_, shownKind_);
  const std::vector<Scroll> moves = scrolls(wanted);
  const Modes start{pen_, cursor_, regionSet_};
  startTrying();
  for (const Scroll& s : moves) {
    std::vector<std::optional<int>> fills{std::nullopt};
    for (const int b : enteringBackgrounds(wanted, s)) fills.push_back(b);
    for (const auto& fill : fills) {
      draw(wanted, s, fill, false);
      weigh(start);
    }
  }
  // Drawing what changed as it stands takes at least its glyphs: where a
  // scroll put most rows in place for less, it is not tried.
  if (!moves.empty() && weighed_ && glyphBytesChanged(wanted, best_.bytes.size()) >= best_.bytes.size())
    return keepBest();
  draw(wanted, std::nullopt, std::nullopt, false);
  if (moves.empty()) {
    const bool clearedMayWin = out_.size() > clearedLeast;
    const bool byPens = out_.size() > kLeastForPens && byPensWorthTrying(wanted);
    if (out_.empty() || (!clearedMayWin && !byPens)) {
      trying_ = false;
      endFrame();
      return std::move(out_);
    }
  }
  weigh(start);
  // Drawing pen by pen pays where many cells change in a few pens, each
  // set once instead of once a row.
  // And where a new window's background stands wide, with that cleared
  // first.
  const bool byPens = best_.bytes.size() > kLeastForPens && byPensWorthTrying(wanted);
  const bool boxes = byPens && boxesUsable();
  if (byPens) {
    draw(wanted, std::nullopt, std::nullopt, true);
    weigh(start);
  }
  if (boxes)
    for (const bool pens : {false, true}) {
      draw(wanted, std::nullopt, std::nullopt, pens, true);
      weigh(start);
    }
  if (best_.bytes.size() > clearedLeast) {
    for (const bool withBoxes : {false, true}) {
      if (withBoxes && !boxes) continue;
      drawCleared(wanted, false, withBoxes);
      weigh(start);
      if (byPens) {
        drawCleared(wanted, true, withBoxes);
        weigh(start);
      }
    }
  }
  return keepBest();
}

// The bytes of the glyphs that differ from what the screen shows, counted
// up to `enough`.
std::size_t ScreenWriter::glyphBytesChanged(const std::vector<Look>& wanted, std::size_t enough) const {
  std::size_t bytes = 0;
  for (int r = 0; r < rows_ && bytes < enough; ++r) {
    if (rowInPlace(r)) continue;
    const Look* want = wanted.data() + index(r, 0);
    const Look* shown = shown_.data() + index(r, 0);
    for (int k = 0; k < columns_; ++k)
      if (!isBlank(want[k]) && (want[k].glyph != shown[k].glyph || !alike(want[k], shown[k])))
        bytes += utf8Length(want[k].glyph);
  }
  return bytes;
}

void ScreenWriter::startTrying() {
  savedAt_.assign(static_cast<std::size_t>(rows_), kNotSaved);
  kept_.clear();
  trying_ = true;
  weighed_ = false;
  budget_ = kNoBudget;
}

// The best way weighed becomes what the terminal shows.
std::string ScreenWriter::keepBest() {
  trying_ = false;
  budget_ = kNoBudget;
  restore(best_.rows);
  pen_ = best_.modes.pen;
  cursor_ = best_.modes.cursor;
  regionSet_ = best_.modes.regionSet;
  endFrame();
  return std::move(best_.bytes);
}

// Between frames every row of the screen holds its own cells.
void ScreenWriter::endFrame() {
  for (int r = 0; r < rows_; ++r)
    if (asWanted_[static_cast<std::size_t>(r)]) fillIn(r);
}

void ScreenWriter::fillIn(int row) {
  const auto from = static_cast<std::ptrdiff_t>(index(row, 0));
  std::copy_n(wanted_.begin() + from, columns_, shown_.begin() + from);
  asWanted_[static_cast<std::size_t>(row)] = 0;
}

void ScreenWriter::saveRow(int row) {
  if (!trying_ || savedAt_[static_cast<std::size_t>(row)] != kNotSaved) return;
  savedAt_[static_cast<std::size_t>(row)] = kept_.saved.size();
  kept_.saved.push_back(state(row, false));
}

void ScreenWriter::saveCells(int row) {
  if (!trying_) return;
  saveRow(row);
  SavedRow& saved = kept_.saved[savedAt_[static_cast<std::size_t>(row)]];
  if (saved.cells != kNotSaved) return;
  saved.cells = kept_.cells.size();
  const auto from = shown_.begin() + static_cast<std::ptrdiff_t>(index(row, 0));
  kept_.cells.insert(kept_.cells.end(), from, from + columns_);
}

ScreenWriter::SavedRow ScreenWriter::state(int row, bool withCells) {
  const auto r = static_cast<std::size_t>(row);
  SavedRow saved{row, shownKind_[r], shownHash_[r], asWanted_[r] != 0, kNotSaved};
  if (withCells && !saved.asWanted) {
    saved.cells = best_.rows.cells.size();
    const auto from = shown_.begin() + static_cast<std::ptrdiff_t>(index(row, 0));
    best_.rows.cells.insert(best_.rows.cells.end(), from, from + columns_);
  }
  return saved;
}

// Puts rows back as they were kept (their cells only where they were).
void ScreenWriter::restore(const Rows& rows) {
  for (const SavedRow& saved : rows.saved) {
    const auto r = static_cast<std::size_t>(saved.row);
    if (saved.cells != kNotSaved)
      std::copy_n(rows.cells.begin() + static_cast<std::ptrdiff_t>(saved.cells), columns_,
                  shown_.begin() + static_cast<std::ptrdiff_t>(index(saved.row, 0)));
    shownKind_[r] = saved.kind;
    shownHash_[r] = saved.hash;
    asWanted_[r] = saved.asWanted ? 1 : 0;
  }
}

// The way just tried is kept when it is the first or shorter than the
// best so far (a way that gave up is neither); then all it did is taken
// back, and the ways after it give up once they are as long.
void ScreenWriter::weigh(const Modes& start) {
  if (!over_ && (!weighed_ || out_.size() < best_.bytes.size())) {
    best_.bytes.swap(out_);
    best_.rows.clear();
    for (const SavedRow& saved : kept_.saved)
      best_.rows.saved.push_back(state(saved.row, saved.cells != kNotSaved));
    best_.modes = Modes{pen_, cursor_, regionSet_};
  }
  restore(kept_);
  for (const SavedRow& saved : kept_.saved) savedAt_[static_cast<std::size_t>(saved.row)] = kNotSaved;
  kept_.clear();
  pen_ = start.pen;
  cursor_ = start.cursor;
  regionSet_ = start.regionSet;
  out_.clear();
  weighed_ = true;
  over_ = false;
  budget_ = best_.bytes.size();
}

void ScreenWriter::drawCleared(const std::vector<Look>& wanted, bool byPens, bool boxes) {
  out_.clear();
  clearAll(wanted);
  if (boxes) clearBoxes(wanted);
  if (!over_) drawRows(wanted, byPens, true);
}

// Boxes are cleared by scrolling all their lines out, which takes a
// scrolling region, scrolling by many lines, the colour in force filling,
// and left and right margins for a box narrower than the screen.
bool ScreenWriter::boxesUsable() const {
  return !caps_.csr.empty() && (caps_.xenl || !caps_.am) && !caps_.ind1.empty() && caps_.bce;
}

// The few backgrounds that most cells to be drawn stand on, each as the
// box around those cells, cleared to it by scrolling its lines out (the
// largest first, each smaller one over it): a window's background costs a
// few dozen bytes instead of its blanks written row by row.
void ScreenWriter::clearBoxes(const std::vector<Look>& wanted) {
  constexpr std::size_t kMostBoxes = 3;
  struct Box {
    int top, bottom, left, right;
    std::size_t cells = 0, blanks = 0;
    long area() const { return static_cast<long>(bottom - top + 1) * (right - left + 1); }
  };
  std::map<int, Box> around;
  for (int r = 0; r < rows_; ++r) {
    if (rowInPlace(r)) continue;
    for (int k = 0; k < columns_; ++k) {
      const Look& l = wanted[index(r, k)];
      if (l.reverse || l.background < 0 || alike(l, shownAt(r, k))) continue;
      auto [it, fresh] = around.try_emplace(l.background, Box{r, r, k, k});
      Box& b = it->second;
      b.top = std::min(b.top, r);
      b.bottom = std::max(b.bottom, r);
      b.left = std::min(b.left, k);
      b.right = std::max(b.right, k);
      ++b.cells;
      if (isBlank(l)) ++b.blanks;
    }
  }
  std::vector<std::pair<int, Box>> chosen(around.begin(), around.end());
  std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.second.cells > b.second.cells; });
  if (chosen.size() > kMostBoxes) chosen.resize(kMostBoxes);
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const auto& a, const auto& b) { return a.second.area() > b.second.area(); });
  // A box of one row is left to the row; one narrower than the screen
  // needs margins.
  // The boxes are worth clearing where one of them at least puts more
  // blanks right than it breaks cells that are right already (which are
  // drawn again); a smaller one over a larger one puts right what the
  // larger broke. Where none is (a picture's cells, a few colours mixed),
  // this way gives up at once.
  const auto breaks = [&](int background, const Box& b) {
    std::size_t broken = 0;
    for (int r = b.top; r <= b.bottom; ++r)
      for (int k = b.left; k <= b.right; ++k) {
        const Look& l = wanted[index(r, k)];
        if ((isBlank(l) && !l.reverse && l.background == background) || !alike(l, shownAt(r, k))) continue;
        ++broken;
      }
    return broken;
  };
  std::erase_if(chosen, [&](const auto& c) {
    return c.second.bottom == c.second.top || ((c.second.left > 0 || c.second.right < columns_ - 1) && !margins_);
  });
  if (std::none_of(chosen.begin(), chosen.end(), [&](const auto& c) { return breaks(c.first, c.second) <= c.second.blanks; })) {
    over_ = true;
    return;
  }
  // The last box's background is set with the commonest pen of the
  // glyphs on it, which then draws first: one change of pen, not two.
  std::map<std::pair<int, int>, std::size_t> pens;
  if (!chosen.empty())
    for (int r = 0; r < rows_; ++r) {
      if (rowInPlace(r)) continue;
      for (int k = 0; k < columns_; ++k) {
        const Look& l = wanted[index(r, k)];
        if (!isBlank(l) && !l.reverse && !l.bold && !l.blink && l.background == chosen.back().first &&
            !alike(l, shownAt(r, k)))
          ++pens[{l.foreground, l.background}];
      }
    }
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const auto& [background, b] = chosen[i];
    const bool part = b.left > 0 || b.right < columns_ - 1;
    if (spent()) return;
    const auto commonest = std::max_element(pens.begin(), pens.end(),
                                            [](const auto& a, const auto& c) { return a.second < c.second; });
    if (i + 1 == chosen.size() && commonest != pens.end() && !(pen_ && !pen_->reverse && pen_->background == background))
      setPen(Pen{commonest->first.first, background, false, false, false});
    else
      penForBlank(background, false, pen_ ? pen_->foreground : -1);
    if (b.top > 0 || b.bottom < rows_ - 1) {
      out_ += csr_(b.top, b.bottom);
      regionSet_ = true;
    }
    if (part) out_ += margins(b.left, b.right);
    out_ += indn_(b.bottom - b.top + 1);
    if (part) out_ += kMarginsWhole;
    cursor_.reset();
    endRegion();
    for (int r = b.top; r <= b.bottom; ++r) erased(r, b.left, b.right + 1);
  }
}

bool ScreenWriter::byPensWorthTrying(const std::vector<Look>& wanted) const {
  return wanted.size() <= kMostCellsForPens;
}

// Every row drawn; by pens: first the glyphs of one pen in every row,
// then those of the next pen (the pen in force first, the rest as they
// first come), each with the blanks between them that its pen can write;
// what is left, row by row.
void ScreenWriter::drawRows(const std::vector<Look>& wanted, bool byPens, bool columns) {
  // The cells that differ, told once for the passes' runs down columns
  // (each cell drawn is no longer one).
  if (columns && caps_.lineFeedDown) {
    changed_.assign(wanted.size(), 0);
    for (int r = 0; r < rows_; ++r) {
      if (rowInPlace(r)) continue;
      for (std::size_t i = index(r, 0); i < index(r, 0) + static_cast<std::size_t>(columns_); ++i)
        changed_[i] = !alike(wanted[i], shown_[i]);
    }
  }
  drawRowsIn(wanted, byPens, columns);
  changed_.clear();
}

void ScreenWriter::drawRowsIn(const std::vector<Look>& wanted, bool byPens, bool columns) {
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
        if (pens.size() == kMostPens) return drawRowsIn(wanted, false, columns);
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
      drawPass(wanted, columns);
    }
    pass_.clear();
  }
  drawPass(wanted, columns);
}

// The rows top to bottom; with `columns`, each run of glyphs down a column
// once the rows above it are drawn, the nearest to the cursor first (after
// a window's top row its right side is a line feed and a step back away,
// its bottom row the same after its left side).
void ScreenWriter::drawPass(const std::vector<Look>& wanted, bool columns) {
  std::vector<ColumnRun>& runs = runs_;
  runs.clear();
  if (columns) findColumnRuns(wanted, runs);
  std::size_t next = 0;
  for (int r = 0; r < rows_ && !spent(); ++r) {
    std::size_t end = next;
    while (end < runs.size() && runs[end].top == r) ++end;
    for (; next < end && !spent(); ++next) {
      // The nearest of those left.
      std::size_t best = next;
      std::size_t cheapest = moveBytes(runs[next].top, runs[next].column).size();
      for (std::size_t i = next + 1; i < end; ++i)
        if (const std::size_t cost = moveBytes(runs[i].top, runs[i].column).size(); cost < cheapest) {
          cheapest = cost;
          best = i;
        }
      std::swap(runs[next], runs[best]);
      for (int i = runs[next].top; i <= runs[next].bottom; ++i) {
        moveTo(i, runs[next].column);
        writeCell(i, runs[next].column, wanted[index(i, runs[next].column)]);
      }
    }
    drawRow(r, wanted);
  }
}

// Glyphs that stand alone in their rows, one under the other in a pen (a
// window's sides, a shadow), drawn down the column: each
// after the first is a line feed and a step back away, where moving to it
// along the rows takes a move of its own, and often a change of pen there
// and back. A glyph with others of its pen close by in its row is left to
// the row, which takes it on the way.
void ScreenWriter::findColumnRuns(const std::vector<Look>& wanted, std::vector<ColumnRun>& runs) {
  if (!caps_.lineFeedDown || caps_.cub1.empty() || changed_.empty()) return;
  constexpr int kNear = 3;
  // Each cell looked at once: whether it is to be drawn in this pass, and
  // then whether it stands alone in its row.
  std::vector<char>& alone = alone_;
  alone.assign(wanted.size(), 0);
  std::vector<char> drawn(static_cast<std::size_t>(columns_));
  for (int r = 0; r < rows_; ++r) {
    if (rowInPlace(r)) continue;
    bool any = false;
    for (int k = 0; k < columns_; ++k) {
      const std::size_t i = index(r, k);
      drawn[static_cast<std::size_t>(k)] = (pass_.empty() || pass_[i] != 0) && changed_[i] != 0;
      any = any || drawn[static_cast<std::size_t>(k)];
    }
    if (!any) continue;
    for (int k = 0; k + 1 < columns_; ++k) {
      const Look& l = wanted[index(r, k)];
      if (!drawn[static_cast<std::size_t>(k)] || isBlank(l)) continue;
      bool single = true;
      for (int j = std::max(0, k - kNear); single && j <= std::min(columns_ - 1, k + kNear); ++j) {
        if (j == k || !drawn[static_cast<std::size_t>(j)]) continue;
        const Look& n = wanted[index(r, j)];
        single = !(isBlank(n) ? shownBackground(n) == shownBackground(l)
                              : n.foreground == l.foreground && n.background == l.background && n.bold == l.bold &&
                                    n.reverse == l.reverse && n.blink == l.blink);
      }
      alone[index(r, k)] = single;
    }
  }
  const auto penOf = [](const Look& l) { return Pen{l.foreground, l.background, l.bold, l.reverse, l.blink}; };
  // The last column is left to the rows: writing it leaves the cursor
  // waiting to wrap.
  for (int k = 0; k + 1 < columns_; ++k) {
    for (int r = 0; r < rows_;) {
      if (!alone[index(r, k)]) {
        ++r;
        continue;
      }
      const Pen pen = penOf(wanted[index(r, k)]);
      int end = r + 1;
      while (end < rows_ && alone[index(end, k)] && penOf(wanted[index(end, k)]) == pen) ++end;
      if (end - r >= 2) runs.push_back({r, end - 1, k});
      r = end;
    }
  }
  std::stable_sort(runs.begin(), runs.end(), [](const ColumnRun& a, const ColumnRun& b) { return a.top < b.top; });
}

void ScreenWriter::draw(const std::vector<Look>& wanted, std::optional<Scroll> scroll, std::optional<int> fill,
                        bool byPens, bool boxes) {
  out_.clear();
  if (boxes) clearBoxes(wanted);
  if (over_) return;
  if (scroll) applyScroll(*scroll, fill);
  drawRows(wanted, byPens, byPens || boxes);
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
  // A screen holds blanks of a few backgrounds: counted in a short list,
  // the lowest colour first among those as common.
  std::vector<std::pair<int, int>>& counts = blankCounts_;
  counts.clear();
  for (const Look& l : wanted) {
    if (!isBlank(l) || l.reverse) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == l.background; });
    if (it == counts.end()) it = counts.insert(counts.end(), {l.background, 0});
    ++it->second;
  }
  std::sort(counts.begin(), counts.end());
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
  // A region set before (by the screen library's start, which takes the
  // size its entry gives) would keep line feeds from the last row.
  endRegion();
  out_ += caps_.clear;
  for (int r = 0; r < rows_; ++r) erased(r, 0, columns_);
  cursor_ = Cursor{0, 0};
}

// The rows that `scroll` moves, moved on the terminal: the scrolling
// region set (and the left and right margins, for a scroll of part of
// each row), the lines scrolled, the margins back at once (a glyph
// written at a right margin would wrap inside them), the region back to
// the whole screen once the rows are drawn. The lines that come in are
// blank, in `fill` where erasing fills with the colour in force.
void ScreenWriter::applyScroll(const Scroll& s, std::optional<int> fill) {
  const bool whole = s.top == 0 && s.bottom == rows_ - 1;
  const bool part = s.left > 0 || s.right < columns_ - 1;
  // The lines come in blank in the pen's background; never reversed.
  if (fill) penForBlank(*fill, false, pen_ ? pen_->foreground : -1);
  else if (!pen_ || pen_->reverse) penForBlank(pen_ ? pen_->background : -1, false, -1);
  if (!whole) {
    out_ += csr_(s.top, s.bottom);
    cursor_.reset();
  }
  if (part) {
    out_ += margins(s.left, s.right);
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
  if (part) out_ += kMarginsWhole;
  // The rows that came from elsewhere look as the frame wants them (they
  // are the run the scroll was found for: the cells outside a part scrolled
  // are in place already), and stand for the frame's rows until a way is
  // kept; those that came in are blank.
  const auto moveRow = [&](int to) {
    saveRow(to);
    const auto r = static_cast<std::size_t>(to);
    asWanted_[r] = 1;
    shownKind_[r] = wantKind_[r];
    shownHash_[r] = wantHash_[r];
  };
  if (s.lines > 0) {
    for (int r = s.top; r <= s.bottom - n; ++r) moveRow(r);
    for (int r = s.bottom - n + 1; r <= s.bottom; ++r) erased(r, s.left, s.right + 1);
  } else {
    for (int r = s.bottom; r >= s.top + n; --r) moveRow(r);
    for (int r = s.top; r < s.top + n; ++r) erased(r, s.left, s.right + 1);
  }
  // The region stays set while the rows are drawn and goes back to the
  // whole screen at the end.
  regionSet_ = !whole;
}

std::string ScreenWriter::margins(int left, int right) const {
  return "\x1b[" + std::to_string(left + 1) + ";" + std::to_string(right + 1) + "s";
}

void ScreenWriter::endRegion() {
  if (!regionSet_) return;
  out_ += caps_.csrWhole.empty() ? csr_(0, rows_ - 1) : caps_.csrWhole;
  regionSet_ = false;
  cursor_.reset();
}

// A cell as it looks, for finding rows that moved: a blank by what it
// shows, another cell by glyph and attributes as the frame gives them
// (which is how the writer keeps them too).
std::uint64_t ScreenWriter::cellKey(const Look& l) {
  if (isBlank(l)) return 0x20 | static_cast<std::uint64_t>(shownBackground(l) + 2) << 32;
  return static_cast<std::uint64_t>(l.glyph) | static_cast<std::uint64_t>(l.foreground + 2) << 32 |
         static_cast<std::uint64_t>(l.background + 2) << 42 |
         static_cast<std::uint64_t>(l.bold | l.reverse << 1 | l.blink << 2) << 52;
}

// Part of a row as it looks; kUnknownRow where a cell is not known.
std::uint64_t ScreenWriter::rowHash(const Look* cells, int count) {
  RowHash h;
  for (const Look* l = cells; l != cells + count; ++l) {
    if (l->glyph == 0) return kUnknownRow;
    h.add(cellKey(*l));
  }
  return h.value();
}

// Each row of the frame and of the screen, from `left` to `right`,
// numbered by how it looks: a wanted row looks like a shown one where
// their numbers are the same. Rows are told apart by their hash first,
// cell by cell only where it is the same. The whole rows of the screen
// keep their hashes from frame to frame, but for those drawn in.
void ScreenWriter::numberRows(const std::vector<Look>& wanted, int left, int right, std::vector<std::size_t>& want,
                              std::vector<std::size_t>& shown) {
  const int width = right - left + 1;
  const bool whole = width == columns_;
  kinds_.clear();
  latest_.clear();
  auto kindOf = [&](const Look* first, std::uint64_t hash) {
    if (hash == kUnknownRow) return kNoKind;
    auto [it, fresh] = latest_.try_emplace(hash, kNoKind);
    for (std::size_t i = it->second; i != kNoKind; i = kinds_[i].next)
      if (rowsAlike(first, kinds_[i].cells, width)) return i;
    kinds_.push_back({first, it->second});
    return it->second = kinds_.size() - 1;
  };
  want.resize(static_cast<std::size_t>(rows_));
  shown.resize(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) {
    const auto row = static_cast<std::size_t>(r);
    const Look* wantedCells = wanted.data() + index(r, left);
    want[row] = kindOf(wantedCells, whole ? wantHash_[row] : rowHash(wantedCells, width));
    const Look* shownCells = shown_.data() + index(r, left);
    std::uint64_t hash;
    if (!whole) {
      hash = rowHash(shownCells, width);
    } else {
      if (shownHash_[row] == kStaleRow) shownHash_[row] = rowHash(shownCells, width);
      hash = shownHash_[row];
    }
    shown[row] = kindOf(shownCells, hash);
  }
}

// The moves worth trying: for each distance, the longest run of rows that
// the move puts in place and that are not in place now; the few that put
// the most rows in place, of whole rows and, where the terminal has left
// and right margins, of the part of the rows where cells changed.
std::vector<ScreenWriter::Scroll> ScreenWriter::scrolls(const std::vector<Look>& wanted) {
  constexpr std::size_t kTried = 2;
  const bool canUp = !caps_.ind.empty();
  const bool canDown = !caps_.ri.empty();
  if (rows_ < 2 || (!canUp && !canDown)) return {};
  // The rows that come in are drawn while the region is set; where writing
  // a row's last column wraps at once (margins without the deferred wrap),
  // that column on the region's bottom row would scroll the region.
  const bool regionsUsable = !caps_.csr.empty() && (caps_.xenl || !caps_.am);
  std::vector<Scroll> tried;
  const auto find = [&](const std::vector<std::size_t>& want, const std::vector<std::size_t>& shown, int left,
                        int right) {
    std::vector<std::pair<int, Scroll>> found;
    auto rowAlike = [&](int wantedRow, int shownRow) {
      const std::size_t w = want[static_cast<std::size_t>(wantedRow)];
      return w != kNoKind && w == shown[static_cast<std::size_t>(shownRow)];
    };
    for (int n = 1; n < rows_; ++n) {
      for (const int direction : {1, -1}) {
        if ((direction > 0 && !canUp) || (direction < 0 && !canDown)) continue;
        int runStart = -1, gain = 0;
        auto close = [&](int runEnd) {
          if (runStart >= 0 && gain >= kLeastRowsScrolled) {
            Scroll s = direction > 0 ? Scroll{runStart, runEnd + n, n} : Scroll{runStart - n, runEnd, -n};
            s.left = left;
            s.right = right;
            if (regionsUsable || (s.top == 0 && s.bottom == rows_ - 1)) found.push_back({gain, s});
          }
          runStart = -1;
          gain = 0;
        };
        const int from = direction > 0 ? 0 : n, to = direction > 0 ? rows_ - n : rows_;
        for (int r = from; r < to; ++r) {
          if (rowAlike(r, r + direction * n)) {
            if (runStart < 0) runStart = r;
            gain += rowAlike(r, r) ? 0 : 1;
          } else {
            close(r - 1);
          }
        }
        close(to - 1);
      }
    }
    // The most rows put in place first; of those, the shortest move.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < found.size() && i < kTried && 2 * found[i].first >= found[0].first; ++i)
      tried.push_back(found[i].second);
  };
  find(wantKind_, shownKind_, 0, columns_ - 1);
  // A scroll of part of each row: the columns where cells changed, the
  // rest of each row of the region in place already.
  if (!margins_ || caps_.csr.empty() || caps_.ind1.empty() || caps_.ri1.empty()) return tried;
  const auto changedColumns = [&](int top, int bottom) {
    int left = columns_, right = -1;
    for (int r = top; r <= bottom; ++r) {
      if (wantKind_[static_cast<std::size_t>(r)] != kNoKind &&
          wantKind_[static_cast<std::size_t>(r)] == shownKind_[static_cast<std::size_t>(r)])
        continue;
      for (int k = 0; k < left; ++k)
        if (!alike(wanted[index(r, k)], shownAt(r, k))) {
          left = k;
          break;
        }
      for (int k = columns_ - 1; k > right; --k)
        if (!alike(wanted[index(r, k)], shownAt(r, k))) {
          right = k;
          break;
        }
    }
    return std::pair{left, right};
  };
  const auto narrower = [&](int left, int right) { return right > left && (left > 0 || right < columns_ - 1); };
  if (!tried.empty()) {
    // The whole rows' scrolls again, each over the part of its rows that
    // changed, tried first: most often it is the shortest, and the whole
    // rows' then give up early.
    std::vector<Scroll> parts;
    for (const Scroll& s : tried) {
      Scroll part = s;
      std::tie(part.left, part.right) = changedColumns(part.top, part.bottom);
      if (narrower(part.left, part.right)) parts.push_back(part);
    }
    tried.insert(tried.begin(), parts.begin(), parts.end());
    return tried;
  }
  // No whole rows moved: the parts of them that changed may have.
  const auto [left, right] = changedColumns(0, rows_ - 1);
  if (!narrower(left, right)) return tried;
  std::vector<std::size_t> want, shown;
  numberRows(wanted, left, right, want, shown);
  find(want, shown, left, right);
  return tried;
}

// The backgrounds the lines a scroll brings in stand on, the commonest
// first: each is worth trying as the colour those lines come in blank in,
// where erasing fills with the colour in force.
std::vector<int> ScreenWriter::enteringBackgrounds(const std::vector<Look>& wanted, const Scroll& s) const {
  constexpr std::size_t kTried = 1;
  if (!caps_.bce) return {};
  const int n = s.lines > 0 ? s.lines : -s.lines;
  const int first = s.lines > 0 ? s.bottom - n + 1 : s.top;
  std::map<int, int> counts;
  for (int r = first; r < first + n; ++r)
    for (int k = s.left; k <= s.right; ++k)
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
  if (const std::size_t kind = wantKind_[static_cast<std::size_t>(row)];
      kind != kNoKind && kind == shownKind_[static_cast<std::size_t>(row)])
    return;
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
  while (k < columns_ && !spent()) {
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
  const Look& first = wanted[index(row, column)];
  if (!repeatable(first.glyph) || !cursor_ || cursor_->column != column + 1) return 0;
  // The bottom right cell stays out where writing it would scroll.
  if (row == rows_ - 1 && caps_.am && !caps_.xenl) end = std::min(end, columns_ - 1);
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
  if (repeatable(U' ') && n > 2) spaces = std::min(spaces, 1 + repTail(n - 1).size());
  return spaces + penCost(background, true);
}

bool ScreenWriter::blankFits(const Look& l) const { return !l.reverse && (caps_.bce || l.background == -1); }

void ScreenWriter::erased(int row, int from, int to) {
  if (from >= to) return;
  const int background = caps_.bce && pen_ ? pen_->background : -1;
  show(row, from, Look{U' ', -1, background, false, false, false});
  std::fill(shown_.begin() + static_cast<std::ptrdiff_t>(index(row, from)) + 1,
            shown_.begin() + static_cast<std::ptrdiff_t>(index(row, to)), shownAt(row, from));
  if (!changed_.empty())
    for (std::size_t i = index(row, from); i < index(row, to); ++i) noteShown(i);
}

void ScreenWriter::noteShown(std::size_t cell) { changed_[cell] = !alike(wanted_[cell], shown_[cell]); }

void ScreenWriter::moveTo(int row, int column) {
  if (cursor_ && cursor_->row == row && cursor_->column == column) return;
  out_ += moveBytes(row, column);
  cursor_ = Cursor{row, column};
}

// The shortest way to (row, column) from where the cursor stands; good
// until the next call.
const std::string& ScreenWriter::moveBytes(int row, int column) {
  static const std::string kNone;
  if (cursor_ && cursor_->row == row && cursor_->column == column) return kNone;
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
  // A few rows down by line feeds, which keep the column, then along the
  // row: where a line feed moves the cursor down alone and no region is
  // set (the line feed that would scroll never goes).
  constexpr int kMostLineFeeds = 3;
  if (cursor_ && caps_.lineFeedDown && !regionSet_ && row > cursor_->row && row - cursor_->row <= kMostLineFeeds) {
    std::string& down = moveScratch_;
    down.assign(static_cast<std::size_t>(row - cursor_->row), '\n');
    const std::size_t feeds = down.size();
    const int from = cursor_->column;
    const std::string* along = nullptr;
    const auto alongConsider = [&](const std::string& s) {
      if (!s.empty() && (!along || s.size() < along->size())) along = &s;
    };
    static const std::string kNothing;
    if (column != from) {
      alongConsider(hpa_(column));
      if (column > from) alongConsider(cuf_(column - from));
      if (column == from - 1) alongConsider(caps_.cub1);
      if (column == 0) alongConsider(kReturn);
    } else {
      along = &kNothing;
    }
    if (along && feeds + along->size() < best->size()) {
      down += *along;
      best = &down;
    }
  }
  return *best;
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
  // The same few changes of pen come again and again, and working out the
  // shorter of the two ways to each is slow next to the rest.
  const std::uint64_t key = penKey(pen_, t, mayReverse);
  if (const auto it = penChanges_.find(key); it != penChanges_.end()) {
    out_ += it->second.bytes;
    pen_ = it->second.pen;
    return;
  }
  if (penChanges_.size() >= kMostPenChanges) penChanges_.clear();
  PenChange& change = penChanges_[key];
  std::string& direct = penScratch_;
  direct.clear();
  penBytes(pen_, t, direct);
  change = {direct, t};
  if (const auto s = mayReverse ? swapped(t) : std::nullopt) {
    if (pen_ && *pen_ == *s) {
      change = {std::string(), *s};
      return;
    }
    std::string& other = penScratch2_;
    other.clear();
    penBytes(pen_, *s, other);
    if (other.size() < direct.size()) change = {other, *s};
  }
  out_ += change.bytes;
  pen_ = change.pen;
}

std::uint64_t ScreenWriter::penKey(const std::optional<Pen>& from, const Pen& to, bool mayReverse) {
  const auto bits = [](const Pen& p) {
    return static_cast<std::uint64_t>(p.foreground + 2) | static_cast<std::uint64_t>(p.background + 2) << 9 |
           static_cast<std::uint64_t>(p.bold | p.reverse << 1 | p.blink << 2) << 18;
  };
  return (from ? bits(*from) | 1ull << 21 : 0) | bits(to) << 22 | static_cast<std::uint64_t>(mayReverse) << 44;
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
