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
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/frame.h"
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
  };
  // What a way of drawing changes besides the cells: the pen, the cursor,
  // the scrolling region.
  struct Modes {
    std::optional<Pen> pen;
    std::optional<Cursor> cursor;
    bool regionSet = false;
  };
  // Rows of cells as a way of drawing found or left them: their numbers,
  // and their cells one row after the other.
  struct Rows {
    std::vector<int> numbers;
    std::vector<Look> cells;
    void clear() {
      numbers.clear();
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
  void draw(const std::vector<Look>& wanted, std::optional<Scroll> scroll, std::optional<int> fill, bool byPens);
  void drawCleared(const std::vector<Look>& wanted, bool byPens);
  void drawRows(const std::vector<Look>& wanted, bool byPens);
  bool byPensWorthTrying(const std::vector<Look>& wanted) const;
  std::string keepBest();
  // Keeps the way just tried when it is the first or the shortest so far,
  // then takes back all it did.
  void weigh(bool first, const Modes& start);
  void clearAll(const std::vector<Look>& wanted);
  void applyScroll(const Scroll& scroll, std::optional<int> fill);
  void drawRow(int row, const std::vector<Look>& wanted);
  std::vector<Scroll> scrolls(const std::vector<Look>& wanted) const;
  std::vector<int> enteringBackgrounds(const std::vector<Look>& wanted, const Scroll& scroll) const;
  void endRegion();

  void moveTo(int row, int column);
  void penBytes(const std::optional<Pen>& from, const Pen& target, std::string& out);
  std::optional<Pen> swapped(const Pen& target) const;
  bool penShows(const Look& look) const;
  // `mayReverse`: a glyph, which shows the same in the swapped colours
  // reversed (an erase does not).
  void setPen(const Pen& target, bool mayReverse = false);
  int repeat(int row, int column, int end, const std::vector<Look>& wanted);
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
  // Sets a cell as the terminal shows it; while ways are tried, the row it
  // stands in is kept as it was, to be put back.
  void show(int row, int column, const Look& look) {
    if (trying_ && !touched_[static_cast<std::size_t>(row)]) keepRow(row);
    shown_[index(row, column)] = look;
  }
  void keepRow(int row);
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
  class Formatted {
   public:
    explicit Formatted(const std::string& capability) : capability_(capability) {}
    const std::string& operator()(int first, int second = 0);

   private:
    std::string capability_;
    std::unordered_map<std::uint64_t, std::string> strings_;
  };

  Capabilities caps_;
  Formatted cup_{caps_.cup}, hpa_{caps_.hpa}, cuf_{caps_.cuf}, csr_{caps_.csr}, indn_{caps_.indn}, rin_{caps_.rin},
      ech_{caps_.ech}, setaf_{caps_.setaf}, setab_{caps_.setab}, ich_{caps_.ich};
  std::unordered_map<int, std::string> repTails_;
  bool repUsable_ = false;
  std::string penScratch_, penScratch2_;
  // Each pair of PC colours as the terminal shows it.
  std::array<Look, 256> colours_{};
  int columns_ = 0, rows_ = 0;
  std::vector<Look> shown_;
  bool known_ = false;
  std::optional<Pen> pen_;
  std::optional<Cursor> cursor_;
  bool regionSet_ = false;
  std::string out_;
  // The frame as looks, kept to keep its memory from frame to frame.
  std::vector<Look> wanted_;
  // While ways of drawing are tried: the rows the one being tried has
  // changed, as they were, and the best way so far.
  bool trying_ = false;
  // While a pass of one pen is drawn: the cells it takes (empty: all).
  std::vector<char> pass_;
  std::vector<bool> touched_;
  Rows kept_;
  Outcome best_;
};

// How the terminal shows a frame cell, on a terminal of `depth` colours.
ScreenWriter::Look lookOf(const Cell& cell, ColourDepth depth);

// Whether two cells look alike on the screen: the same glyph in the same
// attributes, or two blanks on the same background.
bool lookAlike(const ScreenWriter::Look& a, const ScreenWriter::Look& b);

}  // namespace platform::terminal
