#pragma once
// The bytes that take a terminal from what it shows to a new frame of
// cells, and as few of them as the terminal allows: only the cells that
// changed, only the attributes that change (and never a reset between
// frames), lines that moved scrolled into place instead of drawn again,
// blanks erased where the terminal fills with the colour in force. It
// writes nothing itself; it gives the bytes and takes them as shown.
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/frame.h"
#include "hosts/terminal/repeats.h"
#include "hosts/terminal/terminfo.h"

namespace platform::terminal {

class ScreenWriter {
 public:
  explicit ScreenWriter(Capabilities capabilities);

  // What turns the terminal's screen into `wanted`; from then on the
  // writer holds `wanted` as what the terminal shows.
  std::string update(const Frame& wanted);
  // The terminal's cells, cursor and attributes are no longer known (it
  // was resized, continued, drawn over): the next update clears it and
  // draws every cell.
  void forget();
  // Whether the terminal keeps left and right margins (VT420's DECSLRM),
  // with the mode that enables them (DECLRMM) on: then part of each row
  // can be scrolled.
  void useMargins(bool usable) { margins_ = usable; }
  // Which runs the terminal has been seen to repeat right (REP): until
  // it has been, none are repeated, whatever its terminfo entry says.
  void useRepeats(Repeats reach) { repeats_ = reach; }
  // Whether the terminal's erases fill with the colour in force, where its
  // terminfo entry says they do: they are taken to until the terminal is
  // found not to. From then on blanks in colour are written as spaces, and
  // those that erases drew so far are drawn again by the next update.
  void useBackgroundErase(bool fills);

  // A cell as the terminal shows it: a glyph in the terminal's colours
  // and attributes (glyph 0: not known).
  struct Look {
    char32_t glyph = 0;
    int foreground = -1, background = -1;  // -1: the terminal's default
    bool bold = false, reverse = false, blink = false;
    friend bool operator==(const Look&, const Look&) = default;
  };

 private:
  struct Pen {
    int foreground = -1, background = -1;
    bool bold = false, reverse = false, blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Cursor {
    int row = 0, column = 0;
  };
  struct Scroll {
    int top = 0, bottom = 0;
    int lines = 0;  // up when positive, down when negative
    // The columns scrolled, where the terminal has left and right margins.
    int left = 0, right = 0;
  };
  // What a way of drawing changes besides the cells: the pen, the cursor,
  // the scrolling region.
  struct Modes {
    std::optional<Pen> pen;
    std::optional<Cursor> cursor;
    bool regionSet = false;
  };
  // A row as it stood before a way of drawing changed it, or as the way
  // left it: how it is numbered and hashed, whether it stands for the
  // frame's row, and where its cells are kept (kNotSaved: they were not
  // changed).
  static constexpr std::size_t kNotSaved = static_cast<std::size_t>(-1);
  struct SavedRow {
    int row = 0;
    std::size_t kind = 0;
    std::uint64_t hash = 0;
    bool asWanted = false;
    std::size_t cells = kNotSaved;
  };
  struct Rows {
    std::vector<SavedRow> saved;
    std::vector<Look> cells;
    void clear() {
      saved.clear();
      cells.clear();
    }
  };
  // The best way found so far: its bytes, and what it leaves the terminal
  // showing.
  struct Outcome {
    std::string bytes;
    Rows rows;
    Modes modes;
  };

  // One way of drawing the frame.
  void draw(const std::vector<Look>& wanted, std::optional<Scroll> scroll, std::optional<int> fill, bool byPens,
            bool boxes = false);
  void drawCleared(const std::vector<Look>& wanted, bool byPens, bool boxes = false);
  bool boxesUsable() const;
  void clearBoxes(const std::vector<Look>& wanted);
  // A row of the screen that looks as the frame's row does.
  bool rowInPlace(int row) const {
    const std::size_t kind = wantKind_[static_cast<std::size_t>(row)];
    return kind != kNoKind && kind == shownKind_[static_cast<std::size_t>(row)];
  }
  // `columns`: glyphs standing alone one under the other drawn down their
  // column first.
  void drawRows(const std::vector<Look>& wanted, bool byPens, bool columns);
  void drawRowsIn(const std::vector<Look>& wanted, bool byPens, bool columns);
  void drawPass(const std::vector<Look>& wanted, bool columns);
  // A run of glyphs down a column, rows `top` to `bottom`.
  struct ColumnRun {
    int top = 0, bottom = 0, column = 0;
  };
  void findColumnRuns(const std::vector<Look>& wanted, std::vector<ColumnRun>& runs);
  bool byPensWorthTrying(const std::vector<Look>& wanted) const;
  std::string keepBest();
  void startTrying();
  std::size_t glyphBytesChanged(const std::vector<Look>& wanted, std::size_t enough) const;
  // Keeps the way just tried when it is the first or the shortest so far,
  // then takes back all it did.
  void weigh(const Modes& start);
  // Whether the way being tried has come to the length of the best so far
  // (and gives up).
  bool spent() {
    if (out_.size() >= budget_) over_ = true;
    return over_;
  }
  void clearAll(const std::vector<Look>& wanted);
  void applyScroll(const Scroll& scroll, std::optional<int> fill);
  void drawRow(int row, const std::vector<Look>& wanted);
  static constexpr std::size_t kNoKind = static_cast<std::size_t>(-1);
  void numberRows(const std::vector<Look>& wanted, int left, int right, std::vector<std::size_t>& want,
                  std::vector<std::size_t>& shown);
  static std::uint64_t cellKey(const Look& look);
  static std::uint64_t rowHash(const Look* cells, int count);
  // Row hashes: never kUnknownRow (a cell not known) nor kStaleRow (to be
  // hashed again).
  static constexpr std::uint64_t kUnknownRow = 0, kStaleRow = 1;
  struct RowHash {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint64_t key) { h = (h ^ key) * 1099511628211ull; }
    std::uint64_t value() const { return h < 2 ? h + 2 : h; }
  };
  std::vector<Scroll> scrolls(const std::vector<Look>& wanted);
  std::string margins(int left, int right) const;
  std::vector<int> enteringBackgrounds(const std::vector<Look>& wanted, const Scroll& scroll) const;
  void endRegion();

  void moveTo(int row, int column);
  const std::string& moveBytes(int row, int column);
  void penBytes(const std::optional<Pen>& from, const Pen& target, std::string& out);
  std::optional<Pen> swapped(const Pen& target) const;
  bool penShows(const Look& look) const;
  // `mayReverse`: a glyph, which shows the same in the swapped colours
  // reversed (an erase does not).
  void setPen(const Pen& target, bool mayReverse = false);
  int repeat(int row, int column, int end, const std::vector<Look>& wanted);
  bool repeatable(char32_t glyph) const {
    return repUsable_ && (repeats_ == Repeats::All || (repeats_ == Repeats::Ascii && glyph < 0x80));
  }
  const std::string& repTail(int n);
  // `written`: for a space written, not an erase (which never fills in
  // reverse video).
  void penForBlank(int background, bool reverse, int foreground, bool written = false);
  void writeCell(int row, int column, const Look& look);
  void setPenFor(const Look& look);
  Look asWritten(const Look& look) const;
  // Writes the cell's glyph where the cursor stands, in its pen.
  void put(int row, int column, const Look& look);
  bool pushIntoLastCell(int row, const Look& look);
  void erased(int row, int from, int to);
  // While rows are drawn: whether the cell still differs from the one wanted.
  void noteShown(std::size_t cell);
  // Sets a cell as the terminal shows it; while ways are tried, the row it
  // stands in is kept as it was, to be put back.
  void show(int row, int column, const Look& look) {
    saveCells(row);
    if (asWanted_[static_cast<std::size_t>(row)]) fillIn(row);
    shown_[index(row, column)] = look;
    if (!changed_.empty()) noteShown(index(row, column));
    shownKind_[static_cast<std::size_t>(row)] = kNoKind;
    shownHash_[static_cast<std::size_t>(row)] = kStaleRow;
  }
  // Before a way changes a row: its state kept, and its cells too before
  // they change.
  void saveRow(int row);
  void saveCells(int row);
  SavedRow state(int row, bool withCells);
  void restore(const Rows& rows);
  void endFrame();
  // A row that stands for the frame's row gets the frame's cells.
  void fillIn(int row);
  bool blankFits(const Look& look) const;
  std::size_t penCost(int background, bool written);
  std::size_t writtenCost(int n, int background);
  const Look& shownAt(int row, int column) const { return shown_[index(row, column)]; }
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }

  // A capability that takes parameters, and what it has been formatted to
  // so far: formatting is slow next to everything else the writer does,
  // and the same few come again and again, so each is formatted once.
  // Most of them (ECMA-48's own, as xterm's entry has them) are text and
  // the parameters as decimal numbers, which are written at once; the
  // string given stays good until the next call but one.
  class Formatted {
   public:
    explicit Formatted(const std::string& capability);
    const std::string& operator()(int first, int second = 0);

   private:
    struct Piece {
      std::string text;
      int parameter = 0;  // 1 or 2: that parameter after the text
    };
    std::string capability_;
    std::unordered_map<std::uint64_t, std::string> strings_;
    // The capability as text and parameters, where it is only that.
    bool plain_ = false, incremented_ = false;
    std::vector<Piece> pieces_;
    std::array<std::string, 2> made_;
    std::size_t next_ = 0;
  };

  Capabilities caps_;
  // The terminfo entry's word on erasing in colour (caps_.bce is the
  // writer's, which the terminal may have been found to belie).
  bool entryBce_ = false;
  Formatted cup_{caps_.cup}, hpa_{caps_.hpa}, cuf_{caps_.cuf}, csr_{caps_.csr}, indn_{caps_.indn}, rin_{caps_.rin},
      ech_{caps_.ech}, setaf_{caps_.setaf}, setab_{caps_.setab}, ich_{caps_.ich};
  std::unordered_map<int, std::string> repTails_;
  bool repUsable_ = false;
  Repeats repeats_ = Repeats::None;
  std::string penScratch_, penScratch2_, moveScratch_;
  std::vector<ColumnRun> runs_;
  std::vector<char> alone_;
  std::vector<std::pair<int, int>> blankCounts_;
  // While rows are drawn: the cells still to be drawn (empty: not kept).
  std::vector<char> changed_;
  // Each change of pen worked out, by the pen it starts from, the one
  // wanted and whether the reverse may stand for it: the bytes, and the
  // pen they leave.
  struct PenChange {
    std::string bytes;
    Pen pen;
  };
  static std::uint64_t penKey(const std::optional<Pen>& from, const Pen& to, bool mayReverse);
  static constexpr std::size_t kMostPenChanges = 512;
  std::unordered_map<std::uint64_t, PenChange> penChanges_;
  // Each pair of PC colours as the terminal shows it.
  std::array<Look, 256> colours_{};
  int columns_ = 0, rows_ = 0;
  std::vector<Look> shown_;
  // The rows of the frame and of the screen numbered by how they look
  // (numberRows): a row of the screen numbered as the frame's row is in
  // place, and is not drawn. Any row the writer draws in is not known.
  std::vector<std::size_t> wantKind_, shownKind_;
  // The whole rows of the frame and of the screen hashed.
  std::vector<std::uint64_t> wantHash_, shownHash_;
  // The part of a cell's key that its colours make, for each pair of PC
  // colours: as a blank, and as a glyph.
  std::array<std::uint64_t, 256> blankKeys_{}, glyphKeys_{};
  // The numbering's own table, kept for its memory: each kind's first row
  // and the kind before it of the same hash, and each hash's latest kind.
  struct Kind {
    const Look* cells;
    std::size_t next;
  };
  std::vector<Kind> kinds_;
  std::unordered_map<std::uint64_t, std::size_t> latest_;
  // The terminal has left and right margins (DECSLRM, enabled).
  bool margins_ = false;
  static constexpr const char* kMarginsWhole = "\x1b[s";
  bool known_ = false;
  std::optional<Pen> pen_;
  std::optional<Cursor> cursor_;
  // A scrolling region is set (or may be: what the terminal was told
  // before the writer is not known), to be set back before a line feed
  // moves the cursor.
  bool regionSet_ = true;
  std::string out_;
  // The frame as looks, kept to keep its memory from frame to frame.
  std::vector<Look> wanted_;
  // While ways of drawing are tried: the rows the one being tried has
  // changed, as they were, and the best way so far.
  bool trying_ = false;
  // The best so far has been weighed; its length, which the way being
  // tried gives up at; whether it has.
  static constexpr std::size_t kNoBudget = static_cast<std::size_t>(-1);
  bool weighed_ = false;
  std::size_t budget_ = kNoBudget;
  bool over_ = false;
  // While a pass of one pen is drawn: the cells it takes (empty: all).
  std::vector<char> pass_;
  // Where each row's state is kept while a way is tried (kNotSaved: not
  // changed yet).
  std::vector<std::size_t> savedAt_;
  // Rows that a scroll put in place stand for the frame's rows: their
  // cells are the frame's, copied once a way is kept.
  std::vector<char> asWanted_;
  Rows kept_;
  Outcome best_;
};

// How the terminal shows a frame cell, on a terminal of `depth` colours.
ScreenWriter::Look lookOf(const Cell& cell, ColourDepth depth);

// Whether two cells look alike on the screen: the same glyph in the same
// attributes, or two blanks on the same background.
bool lookAlike(const ScreenWriter::Look& a, const ScreenWriter::Look& b);

}  // namespace platform::terminal
