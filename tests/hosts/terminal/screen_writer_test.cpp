// The screen writer by itself: its bytes, for the terminfo entries of the
// terminals the program meets, fed to libvterm, must make exactly the
// frames it was given, frame after frame; and they must stay small (only
// what changed, scrolled where lines moved, no reset between frames).
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "hosts/terminal/screen_writer.h"
// After the program's own headers: term.h defines `columns` and `lines`.
#include <curses.h>
#include <term.h>

namespace platform::terminal {
namespace {

constexpr int kColumns = 80, kRows = 25;

// A terminal of a terminfo type as libvterm emulates it, and the writer
// for that type.
class Screen {
 public:
  // `wrapsAtOnce`: the entry as if it lacked the deferred wrap (xenl), as
  // some old terminals that have scrolling regions do; libvterm itself
  // always defers the wrap. `without`: capabilities taken out of the entry.
  // `lineFeeds`: whether a line feed may move the cursor down (as where the
  // line discipline adds no carriage return).
  explicit Screen(const char* type, bool wrapsAtOnce = false, std::initializer_list<std::string Capabilities::*> without = {},
                  bool lineFeeds = true) {
    int error = 0;
    if (setupterm(type, -1, &error) != OK) throw std::runtime_error(std::string("no terminfo entry ") + type);
    const int colours = tigetnum("colors");
    caps_ = readCapabilities(depthFor(colours > 0 ? colours : 0));
    if (wrapsAtOnce) caps_.xenl = false;
    if (!lineFeeds) caps_.lineFeedDown = false;
    for (const auto capability : without) (caps_.*capability).clear();
    writer_.emplace(caps_);
    // libvterm repeats every character right, as the host finds out at
    // start (the terminal tests see it do so).
    writer_->useRepeats(Repeats::All);
    // The strings are the writer's own now; the entry goes.
    del_curterm(cur_term);
    vt_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    // A second terminal that only follows where glyphs are put.
    tracker_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(tracker_, 1);
    tracked_ = vterm_obtain_state(tracker_);
    vterm_state_set_callbacks(tracked_, tracking(), this);
    vterm_state_reset(tracked_, 1);
  }
  ~Screen() {
    vterm_free(tracker_);
    vterm_free(vt_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  std::string show(const Frame& f) {
    const std::string bytes = writer_->update(f);
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_input_write(tracker_, bytes.data(), bytes.size());
    return bytes;
  }
  // How many glyphs were written into the bottom right cell itself, which
  // on a terminal that wraps at once scrolls the screen.
  int cornerWrites() const { return cornerWrites_; }
  // How many erases went while the pen had a background colour (which
  // only a terminal that erases in colour shows right), and which cells
  // were written, since the counts were last cleared. (The lines a scroll
  // brings in are not counted: the writer draws them whatever colour they
  // came in.)
  int colouredErases() const { return colouredErases_; }
  bool written(int row, int column) const { return written_[static_cast<std::size_t>(row * kColumns + column)] != 0; }
  void clearCounts() {
    colouredErases_ = 0;
    written_.assign(kRows * kColumns, 0);
  }
  // Bytes that reach the terminal besides the writer's (a screen library's
  // start-up).
  void write(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_input_write(tracker_, bytes.data(), bytes.size());
  }
  // The terminal's left and right margins on (as the host turns them on
  // where the terminal says it keeps them), and the writer told.
  void useMargins() {
    constexpr std::string_view on = "\x1b[?69h";
    vterm_input_write(vt_, on.data(), on.size());
    vterm_input_write(tracker_, on.data(), on.size());
    writer_->useMargins(true);
  }
  ScreenWriter& writer() { return *writer_; }
  const Capabilities& caps() const { return caps_; }

  // The cell as libvterm shows it, in the writer's terms.
  ScreenWriter::Look at(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    ScreenWriter::Look l;
    l.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    auto colour = [](const VTermColor& v, bool foreground) {
      if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&v) : VTERM_COLOR_IS_DEFAULT_BG(&v)) return -1;
      return VTERM_COLOR_IS_INDEXED(&v) ? static_cast<int>(v.indexed.idx) : -2;
    };
    l.foreground = colour(c.fg, true);
    l.background = colour(c.bg, false);
    l.bold = c.attrs.bold != 0;
    l.reverse = c.attrs.reverse != 0;
    l.blink = c.attrs.blink != 0;
    return l;
  }

  // How many cells show other than `f` says; the first few described.
  int differences(const Frame& f, std::string* report) const {
    int wrong = 0;
    for (int r = 0; r < kRows; ++r)
      for (int k = 0; k < kColumns; ++k) {
        const ScreenWriter::Look want = lookOf(f.at(k, r), caps_.depth);
        const ScreenWriter::Look got = at(r, k);
        if (lookAlike(want, got)) continue;
        if (++wrong <= 4 && report)
          *report += "(" + std::to_string(r) + "," + std::to_string(k) + ") wanted U+" + std::to_string(want.glyph) + " " +
                     std::to_string(want.foreground) + "/" + std::to_string(want.background) + ", shown U+" +
                     std::to_string(got.glyph) + " " + std::to_string(got.foreground) + "/" +
                     std::to_string(got.background) + "\n";
      }
    return wrong;
  }

 private:
  static int putGlyph(VTermGlyphInfo*, VTermPos pos, void* user) {
    auto* s = static_cast<Screen*>(user);
    if (pos.row == kRows - 1 && pos.col == kColumns - 1) ++s->cornerWrites_;
    s->written_[static_cast<std::size_t>(pos.row * kColumns + pos.col)] = 1;
    return 1;
  }
  static int erased(void* user) {
    auto* s = static_cast<Screen*>(user);
    VTermValue background{};
    vterm_state_get_penattr(s->tracked_, VTERM_ATTR_BACKGROUND, &background);
    if (!VTERM_COLOR_IS_DEFAULT_BG(&background.color)) ++s->colouredErases_;
    return 1;
  }
  static const VTermStateCallbacks* tracking() {
    static const VTermStateCallbacks callbacks = [] {
      VTermStateCallbacks c{};
      c.putglyph = &putGlyph;
      // Only positions are followed: moving and erasing cells is taken as done.
      c.scrollrect = [](VTermRect, int, int, void*) { return 1; };
      c.moverect = [](VTermRect, VTermRect, void*) { return 1; };
      c.erase = [](VTermRect, int, void* user) { return erased(user); };
      return c;
    }();
    return &callbacks;
  }

  std::optional<ScreenWriter> writer_;
  Capabilities caps_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTerm* tracker_ = nullptr;
  VTermState* tracked_ = nullptr;
  int cornerWrites_ = 0;
  int colouredErases_ = 0;
  std::vector<char> written_ = std::vector<char>(kRows * kColumns, 0);
};

const char* const kTypes[] = {"xterm-256color", "xterm-16color", "xterm", "linux",        "screen",
                              "tmux-256color",  "vt100",         "ansi",  "putty-256color"};

constexpr char32_t kGlyphs[] = {U' ', U' ', U' ', U'a', U'Ж', U'█', U'║', U'▄', U'.'};

Cell randomCell(std::mt19937& random) {
  Cell c;
  c.glyph = kGlyphs[random() % std::size(kGlyphs)];
  c.foreground = static_cast<std::uint8_t>(random() % 16);
  c.background = static_cast<std::uint8_t>(random() % 8);
  c.blink = random() % 13 == 0;
  return c;
}

Frame randomFrame(std::mt19937& random) {
  Frame f(kColumns, kRows);
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kColumns; ++k) f.at(k, r) = randomCell(random);
  return f;
}

// A screen like the topic viewer's: a framed window of text rows on a
// background, text line t at row `top` + i.
Frame viewer(int first, std::mt19937::result_type seed) {
  Frame f(kColumns, kRows, Cell{U' ', 1, 3, false});
  for (int k = 3; k < 76; ++k) f.at(k, 1) = f.at(k, 22) = Cell{U'═', 5, 7, false};
  for (int r = 2; r < 22; ++r) {
    std::mt19937 line(seed + static_cast<unsigned>(first + r));
    f.at(3, r) = f.at(75, r) = Cell{U'║', 5, 7, false};
    for (int k = 4; k < 75; ++k) f.at(k, r) = Cell{U' ', 0, 7, false};
    const int length = static_cast<int>(line() % 69);
    for (int k = 0; k < length; ++k) f.at(5 + k, r).glyph = line() % 6 == 0 ? U' ' : U'а' + static_cast<char32_t>(line() % 32);
  }
  return f;
}

// The frame changed as step `step` of a run of frames changes it: a new
// screen, a few cells, a block of rows moved (whole, or a part of each row
// with the rest left as it is), the bottom right cell, a row's end
// blanked, nothing.
void changeFrame(Frame& f, int step, std::mt19937& random) {
  switch (step % 7) {
    case 0:  // a new screen
      f = randomFrame(random);
      break;
    case 1:  // a few cells
      for (int i = 0; i < 12; ++i) f.at(static_cast<int>(random() % kColumns), static_cast<int>(random() % kRows)) = randomCell(random);
      break;
    case 2:
    case 6: {  // a block of rows moved up or down by a few, new rows in
      const int top = static_cast<int>(random() % 10), bottom = top + 5 + static_cast<int>(random() % 10);
      const int n = 1 + static_cast<int>(random() % 4);
      const bool part = step % 7 == 6;
      const int left = part ? static_cast<int>(random() % 30) : 0;
      const int right = part ? left + 2 + static_cast<int>(random() % 40) : kColumns - 1;
      const Frame old = f;
      const bool up = random() % 2 == 0;
      for (int r = top; r <= bottom; ++r)
        for (int k = left; k <= right; ++k) {
          const int from = up ? r + n : r - n;
          f.at(k, r) = from >= top && from <= bottom ? old.at(k, from) : randomCell(random);
        }
      break;
    }
    case 3:  // the bottom right cell, and the last column
      f.at(kColumns - 1, kRows - 1) = randomCell(random);
      f.at(kColumns - 1, 5) = randomCell(random);
      break;
    case 4:  // a row's end blanked on one background
      for (int k = 30; k < kColumns; ++k) f.at(k, static_cast<int>(random() % kRows)) = Cell{U' ', 2, 4, false};
      break;
    case 5:  // nothing changed
      break;
  }
  if (step % 12 == 7 && step % 7 != 5) {
    // Runs of one glyph, to the end of a row and to just before it.
    const Cell run = randomCell(random);
    const int row = static_cast<int>(random() % (kRows - 1));
    for (int k = static_cast<int>(random() % 40); k < kColumns; ++k) f.at(k, row) = run;
    for (int k = 20; k < kColumns - 1; ++k) f.at(k, row + 1) = run;
  }
}

// Frame after frame, on each terminal, and where the terminal keeps left
// and right margins with them too.
TEST(ScreenWriter, EveryFrameIsShownExactlyOnEachTerminal) {
  for (const bool margins : {false, true}) {
    for (const char* type : kTypes) {
      if (margins && std::string(type) != "xterm-256color" && std::string(type) != "putty-256color") continue;
      SCOPED_TRACE(std::string(type) + (margins ? ", margins" : ""));
      Screen s(type);
      if (margins) s.useMargins();
      std::mt19937 random(7);
      Frame f = randomFrame(random);
      for (int step = 0; step < 70; ++step) {
        SCOPED_TRACE(step);
        changeFrame(f, step, random);
        const std::string bytes = s.show(f);
        std::string report;
        ASSERT_EQ(s.differences(f, &report), 0) << report;
        if (step % 7 == 5) {
          EXPECT_EQ(bytes, "");
        }
      }
    }
  }
}

// Where the terminal turns out not to erase in colour (GNU screen under
// xterm's entry), the writer, which took the entry's word until then,
// writes again every blank in colour its erases drew (and far less than
// the whole screen), and from then on erases nothing in a coloured pen,
// frame after frame, each shown exactly.
TEST(ScreenWriter, WhereErasesTakeNoColourBlanksInColourAreWritten) {
  Screen s("xterm-256color");
  const Frame topic = viewer(0, 3);
  s.show(topic);
  ASSERT_GT(s.colouredErases(), 0) << "the entry's word was not taken";
  s.writer().useBackgroundErase(false);
  s.clearCounts();
  const std::string again = s.show(topic);
  EXPECT_EQ(s.colouredErases(), 0);
  int blanks = 0;
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kColumns; ++k) {
      const Cell& c = topic.at(k, r);
      if (c.glyph != U' ' || lookOf(c, s.caps().depth).background < 0) continue;
      ++blanks;
      EXPECT_TRUE(s.written(r, k)) << r << "," << k;
    }
  EXPECT_GT(blanks, kRows * kColumns / 2);
  Screen whole("xterm-256color");
  whole.writer().useBackgroundErase(false);
  EXPECT_LT(again.size(), whole.show(topic).size());
  // A line down, a page down, and random frames.
  std::mt19937 random(11);
  Frame f = topic;
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    if (step < 2) f = viewer(step == 0 ? 1 : 21, 3);
    else changeFrame(f, step, random);
    s.show(f);
    std::string report;
    ASSERT_EQ(s.differences(f, &report), 0) << report;
    ASSERT_EQ(s.colouredErases(), 0);
  }
  // Blanks in the terminal's own colours are erased still: a screen of
  // them takes a clear, not a space in each cell.
  Screen mono("xterm-mono");
  mono.writer().useBackgroundErase(false);
  Frame plain(kColumns, kRows, Cell{U' ', 7, 0, false});
  for (int k = 0; k < 10; ++k) plain.at(k, 5).glyph = U'x';
  EXPECT_LT(mono.show(plain).size(), 100u);
  std::string report;
  EXPECT_EQ(mono.differences(plain, &report), 0) << report;
}

// A run of one glyph goes as the glyph and a repeat where the terminal
// repeats, in any colour and up to either end of a row; the same frames
// are shown exactly where it does not.
TEST(ScreenWriter, ARunOfOneGlyphIsRepeated) {
  for (const char* type : {"xterm-256color", "putty-256color", "vt100", "tmux-256color"}) {
    SCOPED_TRACE(type);
    Screen s(type);
    Frame f(kColumns, kRows, Cell{U' ', 7, 0, false});
    s.show(f);
    for (int k = 5; k < 75; ++k) f.at(k, 3) = Cell{U'═', 5, 7, false};
    for (int k = 0; k < kColumns - 1; ++k) f.at(k, 4) = Cell{U'█', 0, 3, false};
    f.at(kColumns - 1, 4) = Cell{U'x', 0, 3, false};
    for (int k = 0; k < kColumns; ++k) f.at(k, 6) = Cell{U'-', 14, 1, false};
    for (int k = 30; k < kColumns - 1; ++k) f.at(k, 8) = Cell{U' ', 0, 2, false};
    const std::string bytes = s.show(f);
    std::string report;
    ASSERT_EQ(s.differences(f, &report), 0) << report;
    if (!s.caps().rep.empty()) {
      EXPECT_LT(bytes.size(), 400u) << "not repeated";
    } else {
      EXPECT_GT(bytes.size(), 70u * 3 + 80u * 3);
    }
    // Drawn over again from the end of each run.
    for (int k = 40; k < kColumns; ++k) f.at(k, 3) = Cell{U'▄', 1, 7, false};
    s.show(f);
    ASSERT_EQ(s.differences(f, &report), 0) << report;
  }
}

// The repeats in `bytes` (CSI digits b), told by what comes before each:
// an ASCII byte, or the last of a character beyond ASCII.
struct RepeatsSent {
  int ascii = 0, beyond = 0;
};
RepeatsSent repeatsSent(const std::string& bytes) {
  RepeatsSent sent;
  for (auto at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    auto end = at + 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end == at + 2 || end >= bytes.size() || bytes[end] != 'b' || at == 0) continue;
    if (static_cast<unsigned char>(bytes[at - 1]) >= 0x80) ++sent.beyond;
    else ++sent.ascii;
  }
  return sent;
}

// A terminal whose entry lists the repeat gets none of it until it has
// been seen to repeat right, and then only the runs it repeated right:
// none, those of ASCII (as tmux), all. Each frame is shown exactly all the
// same, and the repeats it may have are shorter.
TEST(ScreenWriter, OnlyWhatTheTerminalRepeatsRightIsRepeated) {
  using R = Repeats;
  std::size_t longest = 0;
  for (const R reach : {R::None, R::Ascii, R::All}) {
    SCOPED_TRACE(static_cast<int>(reach));
    Screen s("xterm-256color");
    s.writer().useRepeats(reach);
    Frame f(kColumns, kRows, Cell{U' ', 7, 0, false});
    s.show(f);
    for (int k = 5; k < 75; ++k) f.at(k, 3) = Cell{U'═', 5, 7, false};
    for (int k = 0; k < kColumns; ++k) f.at(k, 6) = Cell{U'-', 14, 1, false};
    for (int k = 30; k < kColumns - 1; ++k) f.at(k, 8) = Cell{U' ', 0, 2, false};
    const std::string bytes = s.show(f);
    std::string report;
    ASSERT_EQ(s.differences(f, &report), 0) << report;
    const RepeatsSent sent = repeatsSent(bytes);
    EXPECT_EQ(sent.beyond > 0, reach == R::All);
    EXPECT_EQ(sent.ascii > 0, reach != R::None);
    if (reach == R::None) longest = bytes.size();
    else EXPECT_LT(bytes.size(), longest);
  }
  // A writer never told repeats nothing.
  Capabilities caps;
  {
    int error = 0;
    ASSERT_EQ(setupterm("xterm-256color", -1, &error), OK);
    caps = readCapabilities(ColourDepth::Palette256);
    del_curterm(cur_term);
  }
  ASSERT_FALSE(caps.rep.empty());
  ScreenWriter fresh(caps);
  Frame f(kColumns, kRows, Cell{U' ', 7, 0, false});
  for (int k = 0; k < kColumns; ++k) f.at(k, 4) = Cell{k < 40 ? U'═' : U'x', 5, 7, false};
  const RepeatsSent sent = repeatsSent(fresh.update(f));
  EXPECT_EQ(sent.ascii + sent.beyond, 0);
}

// A row whose colours are the reverse of its neighbours' (the menu's bar)
// is drawn in reverse video, not with both colours set, and goes back by
// ending reverse video alone, never by a reset.
TEST(ScreenWriter, TheReverseOfTheColoursInForceIsReverseVideo) {
  Screen s("xterm-256color");
  Frame f(kColumns, kRows, Cell{U' ', 1, 3, false});
  for (int r = 5; r < 10; ++r)
    for (int k = 20; k < 50; ++k) f.at(k, r) = Cell{k % (r - 2) == 0 ? U' ' : U'ж', 1, 7, false};
  s.show(f);
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    const int bar = 5 + step, was = bar - 1;
    for (int k = 20; k < 50; ++k) {
      f.at(k, bar).foreground = 7;
      f.at(k, bar).background = 1;
      if (step > 0) {
        f.at(k, was).foreground = 1;
        f.at(k, was).background = 7;
      }
    }
    const std::string bytes = s.show(f);
    std::string report;
    ASSERT_EQ(s.differences(f, &report), 0) << report;
    EXPECT_NE(bytes.find(s.caps().rev), std::string::npos) << "not reversed";
    EXPECT_EQ(bytes.find(s.caps().sgr0), std::string::npos) << "reset";
    const TermColours blue = mapColours(ColourDepth::Palette256, 1, 1);
    EXPECT_EQ(bytes.find("48;5;" + std::to_string(blue.background) + "m"), std::string::npos) << "colours set";
    if (step > 0) {
      EXPECT_NE(bytes.find(s.caps().exitReverse), std::string::npos);
    }
  }
  // Erasing never fills in reverse video: blanks of the bar's colour at a
  // row's end, after a reversed row.
  for (int k = 20; k < kColumns; ++k) f.at(k, 12) = Cell{U' ', 7, 1, false};
  s.show(f);
  std::string report;
  EXPECT_EQ(s.differences(f, &report), 0) << report;
}

// Lines scroll by ECMA-48's scroll up where the terminal's entry names it,
// without moving to the region's edge, and the region goes back to the
// whole screen by its short form.
TEST(ScreenWriter, OneLineScrollsWithoutAMoveAndTheRegionEndsShort) {
  Screen s("xterm-256color");
  s.show(viewer(0, 5));
  const Frame f = viewer(1, 5);
  const std::string bytes = s.show(f);
  std::string report;
  ASSERT_EQ(s.differences(f, &report), 0) << report;
  EXPECT_NE(bytes.find(formatted(s.caps().csr, 2, 21) + "\x1b[S"), std::string::npos) << "not scrolled up by one";
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\x1b[r");
  EXPECT_EQ(bytes.find(formatted(s.caps().csr, 0, kRows - 1)), std::string::npos);
}

// A new screen of a few pens over many rows (a framed window of text on a
// background) is drawn pen by pen: each pen set a few times, not once a
// row; exactly, on terminals with and without scrolling regions and with
// either kind of wrap.
TEST(ScreenWriter, ManyRowsInAFewPensAreDrawnPenByPen) {
  struct Case {
    const char* type;
    bool wrapsAtOnce;
  };
  for (const Case c : {Case{"xterm-256color", false}, Case{"xterm-256color", true}, Case{"ansi", false},
                       Case{"linux", false}, Case{"vt100", false}}) {
    SCOPED_TRACE(c.type + std::string(c.wrapsAtOnce ? ", wrapping at once" : ""));
    Screen s(c.type, c.wrapsAtOnce);
    std::mt19937 random(5);
    s.show(randomFrame(random));
    for (const int first : {0, 40, 3}) {
      const Frame f = viewer(first, 9);
      const std::string bytes = s.show(f);
      std::string report;
      ASSERT_EQ(s.differences(f, &report), 0) << report;
      if (std::string(c.type) == "xterm-256color" && !c.wrapsAtOnce) {
        const TermColours frame = mapColours(ColourDepth::Palette256, 5, 7);
        std::size_t sets = 0;
        for (std::size_t at = 0; (at = bytes.find(";5;" + std::to_string(frame.foreground) + "m", at)) != std::string::npos; ++at)
          ++sets;
        EXPECT_LE(sets, 4u) << "the frame's pen set " << sets << " times";
      }
    }
  }
}

// What the terminal shows is no longer known: everything is drawn again,
// from a cleared screen.
TEST(ScreenWriter, AfterForgettingTheScreenIsDrawnWhole) {
  Screen s("xterm-256color");
  std::mt19937 random(3);
  const Frame f = randomFrame(random);
  s.show(f);
  s.writer().forget();
  const std::string again = s.show(f);
  EXPECT_EQ(again.rfind(s.caps().sgr0, 0), 0u) << "the attributes are not reset first";
  const auto cleared = again.find(s.caps().clear);
  ASSERT_NE(cleared, std::string::npos);
  EXPECT_LT(cleared, again.find("\xe2")) << "drawn before the screen was cleared";
  std::string report;
  EXPECT_EQ(s.differences(f, &report), 0) << report;
}

// The topic viewer a line on: the lines scroll into place and only the new
// one is drawn, in well under what drawing the window again costs.
TEST(ScreenWriter, ALineOnScrollsAndDrawsOnlyTheNewLine) {
  for (const char* type : {"xterm-256color", "linux", "screen"}) {
    SCOPED_TRACE(type);
    Screen s(type);
    s.show(viewer(0, 11));
    std::size_t whole = 0;
    {
      Screen fresh(type);
      whole = fresh.show(viewer(1, 11)).size();
    }
    for (int first = 1; first <= 4; ++first) {
      const Frame f = viewer(first, 11);
      const std::string bytes = s.show(f);
      std::string report;
      ASSERT_EQ(s.differences(f, &report), 0) << report;
      EXPECT_NE(bytes.find(formatted(s.caps().csr, 2, 21)), std::string::npos) << "not scrolled";
      EXPECT_LT(bytes.size() * 8, whole) << bytes.size() << " of " << whole;
    }
    // And back up.
    const Frame f = viewer(2, 11);
    const std::string bytes = s.show(f);
    std::string report;
    ASSERT_EQ(s.differences(f, &report), 0) << report;
    EXPECT_LT(bytes.size() * 4, whole);
  }
}

// A terminal that wraps as soon as the last column is written (automatic
// margins without the deferred wrap) would scroll a region when its bottom
// row is drawn to the end: such a terminal gets its lines redrawn instead.
TEST(ScreenWriter, ATerminalThatWrapsAtOnceIsGivenNoScrollingRegion) {
  Screen s("xterm-256color", true);
  ASSERT_TRUE(s.caps().am && !s.caps().csr.empty());
  s.show(viewer(0, 11));
  for (int first = 1; first <= 3; ++first) {
    const Frame f = viewer(first, 11);
    const std::string bytes = s.show(f);
    std::string report;
    ASSERT_EQ(s.differences(f, &report), 0) << report;
    EXPECT_EQ(bytes.find(formatted(s.caps().csr, 2, 21)), std::string::npos) << "a region set";
  }
}

// A terminal that wraps as soon as its last column is written and whose
// margins cannot be turned off (ansi) would scroll the screen when its
// bottom right cell is written. The cell is never written there: it is
// written a column to its left and pushed into place by what is inserted
// in front of it (a blank, or the cell before it in insert mode), and
// where the terminal can insert nothing it is left alone.
TEST(ScreenWriter, TheBottomRightCellIsPushedIntoPlaceWhereWritingItWouldScroll) {
  using C = Capabilities;
  const struct {
    const char* what;
    const char* type;
    std::initializer_list<std::string C::*> without;
    bool drawn;
  } cases[] = {
      {"ansi, which inserts some blanks", "ansi", {}, true},
      {"one blank inserted", "linux", {&C::rmam, &C::smam, &C::ich}, true},
      {"insert mode", "xterm-256color", {&C::rmam, &C::smam, &C::ich, &C::ich1}, true},
      {"nothing to insert with", "xterm-256color", {&C::rmam, &C::smam, &C::ich, &C::ich1, &C::smir}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s(c.type, true, c.without);
    ASSERT_TRUE(s.caps().am && !s.caps().xenl && s.caps().rmam.empty());
    std::mt19937 random(5);
    Frame f = randomFrame(random);
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(step);
      // The last two cells, the one before them, or the whole screen anew.
      if (step % 4 == 3) f = randomFrame(random);
      f.at(kColumns - 1, kRows - 1) = randomCell(random);
      if (step % 2 == 0) f.at(kColumns - 2, kRows - 1) = randomCell(random);
      s.show(f);
      std::string report;
      const int wrong = s.differences(f, &report);
      if (c.drawn) {
        ASSERT_EQ(wrong, 0) << report;
      } else {
        ASSERT_LE(wrong, 1) << report;
      }
    }
    EXPECT_EQ(s.cornerWrites(), 0);
  }
  // Where the margins can be turned off, the cell is written in its place
  // (which the count above would see).
  Screen s("xterm-256color", true);
  Frame f(kColumns, kRows);
  f.at(kColumns - 1, kRows - 1).glyph = U'a';
  s.show(f);
  EXPECT_EQ(s.cornerWrites(), 1);
}

// Between frames the attributes are never reset, and a colour that stays
// is not set again: a foreground alone changed sends a foreground alone.
TEST(ScreenWriter, OnlyTheAttributesThatChangeAreSent) {
  Screen s("xterm-256color");
  Frame f(kColumns, kRows, Cell{U' ', 7, 1, false});
  for (int k = 10; k < 20; ++k) f.at(k, 3) = Cell{U'x', 15, 1, false};
  s.show(f);
  for (int k = 10; k < 20; ++k) f.at(k, 3).foreground = 14;
  const std::string bytes = s.show(f);
  std::string report;
  ASSERT_EQ(s.differences(f, &report), 0) << report;
  EXPECT_EQ(bytes.find(s.caps().sgr0), std::string::npos) << "a reset between frames";
  const TermColours yellow = mapColours(ColourDepth::Palette256, 14, 1);
  EXPECT_NE(bytes.find(formatted(s.caps().setaf, yellow.foreground)), std::string::npos);
  EXPECT_EQ(bytes.find("48;5;"), std::string::npos) << "the background set again";
  EXPECT_LE(bytes.size(), 8u + 11u + 10u) << bytes.size();
}

// Whether the bytes set left and right margins (DECSLRM: ESC [ l ; r s).
bool setsMargins(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t k = at + 2;
    while (k < bytes.size() && ((bytes[k] >= '0' && bytes[k] <= '9') || bytes[k] == ';')) ++k;
    if (k < bytes.size() && bytes[k] == 's' && bytes.find(';', at) < k) return true;
  }
  return false;
}

// Whether left and right margins set are left so at the end (ESC [ s,
// with the margins' mode on, sets them back to the whole row).
bool leavesMarginsSet(const std::string& bytes) {
  std::size_t lastSet = std::string::npos;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1))
    if (setsMargins(bytes.substr(at, bytes.find_first_of("ABCDGHJKSTXbmrs", at + 2) + 1 - at))) lastSet = at;
  return lastSet != std::string::npos && bytes.find("\x1b[s", lastSet) == std::string::npos;
}

// Where the terminal keeps left and right margins (and scrolls by ECMA-48's
// SU and SD, which scroll within them), the topic viewer a line on and
// back scrolls the text alone: the new line comes in on the window's own
// background, and neither the frame nor the margins around it is drawn
// again; the margins go back to the whole row at once. Where it does not,
// nothing sets them.
TEST(ScreenWriter, TheTextScrollsWithinItsFrameWhereTheTerminalKeepsMargins) {
  for (const char* type : {"xterm-256color", "putty-256color", "screen", "linux"}) {
    for (const bool margins : {true, false}) {
      SCOPED_TRACE(std::string(type) + (margins ? ", margins" : ""));
      Screen s(type);
      Screen whole(type);
      if (margins) s.useMargins();
      const bool used = margins && !s.caps().ind1.empty();
      s.show(viewer(0, 11));
      whole.show(viewer(0, 11));
      for (const int first : {1, 2, 3, 4, 2, 5}) {
        SCOPED_TRACE(first);
        const Frame f = viewer(first, 11);
        const std::string bytes = s.show(f);
        const std::string rows = whole.show(f);
        std::string report;
        ASSERT_EQ(s.differences(f, &report), 0) << report;
        EXPECT_EQ(setsMargins(bytes), used);
        EXPECT_FALSE(leavesMarginsSet(bytes));
        if (!used) {
          EXPECT_EQ(bytes, rows);
          continue;
        }
        EXPECT_EQ(bytes.find("\u2551"), std::string::npos) << "the frame drawn again";
        EXPECT_LT(bytes.size() + 8, rows.size());
      }
    }
  }
}

// A part of each row that moves, the rest of each row different from the
// others (labels that stay where they are): no whole row moved, and the
// part is scrolled by itself where the terminal keeps margins, exactly
// either way.
TEST(ScreenWriter, APartOfTheRowsThatMovedIsScrolledByItself) {
  const auto frame = [](int first) {
    Frame f(kColumns, kRows, Cell{U' ', 7, 1, false});
    for (int r = 0; r < kRows; ++r) {
      f.at(1, r) = Cell{static_cast<char32_t>(U'A' + r), 14, 1, false};
      f.at(kColumns - 2, r) = Cell{static_cast<char32_t>(U'a' + r), 14, 1, false};
      std::mt19937 line(static_cast<unsigned>(first + r));
      if (r >= 3 && r < 21)
        for (int k = 10; k < 60; ++k) f.at(k, r).glyph = line() % 5 == 0 ? U' ' : U'а' + static_cast<char32_t>(line() % 32);
    }
    return f;
  };
  for (const bool margins : {true, false}) {
    SCOPED_TRACE(margins ? "margins" : "no margins");
    Screen s("xterm-256color");
    if (margins) s.useMargins();
    s.show(frame(0));
    for (const int first : {1, 2, 5, 4}) {
      const Frame f = frame(first);
      const std::string bytes = s.show(f);
      std::string report;
      ASSERT_EQ(s.differences(f, &report), 0) << report;
      EXPECT_EQ(setsMargins(bytes), margins);
      EXPECT_FALSE(leavesMarginsSet(bytes));
      if (margins && first != 5) {
        EXPECT_LT(bytes.size(), 200u);
      }
    }
  }
}

// A new window over another screen: its background is cleared as one box,
// by scrolling its lines out within the margins where the terminal keeps
// them (and a screen-wide one without), then only its frame and its text
// are drawn; exactly, on terminals with and without the ways it takes.
TEST(ScreenWriter, AWindowsBackgroundIsClearedAsABox) {
  struct Case {
    const char* type;
    bool margins;
  };
  for (const Case c : {Case{"xterm-256color", true}, Case{"xterm-256color", false}, Case{"putty-256color", true},
                       Case{"vt100", false}, Case{"linux", false}, Case{"screen", true}}) {
    SCOPED_TRACE(std::string(c.type) + (c.margins ? ", margins" : ""));
    Screen s(c.type);
    Screen plain(c.type);
    if (c.margins) s.useMargins();
    std::mt19937 random(3);
    const Frame before = randomFrame(random);
    s.show(before);
    plain.show(before);
    for (const int first : {0, 30}) {
      Frame f = viewer(first, 4);
      const std::string bytes = s.show(f);
      std::string report;
      ASSERT_EQ(s.differences(f, &report), 0) << report;
      const std::string rows = plain.show(f);
      ASSERT_EQ(plain.differences(f, &report), 0) << report;
      const bool boxes = c.margins && !s.caps().ind1.empty() && s.caps().bce;
      if (boxes && first == 0) {
        // The window's rows and columns (2..23, 4..76 from 1), scrolled out.
        EXPECT_NE(bytes.find("\x1b[2;23r\x1b[4;76s\x1b[22S\x1b[s"), std::string::npos) << bytes.substr(0, 80);
        EXPECT_LT(bytes.size() + 100, rows.size());
      }
      EXPECT_FALSE(leavesMarginsSet(bytes));
      // And back to the screen before.
      s.show(before);
      plain.show(before);
      ASSERT_EQ(s.differences(before, &report), 0) << report;
    }
  }
}

// A window's sides, one glyph under the other alone in its rows, go down
// their column by line feeds and steps back where a line feed moves down
// alone; where it may not (the line discipline adds a carriage return),
// every cell is reached by a move of its own; exactly either way.
TEST(ScreenWriter, GlyphsOneUnderTheOtherAreDrawnDownTheirColumn) {
  Frame f(kColumns, kRows, Cell{U' ', 7, 1, false});
  for (int r = 2; r < 22; ++r) {
    f.at(9, r) = f.at(60, r) = Cell{U'║', 14, 1, false};
    f.at(72, r) = Cell{U'█', 0, 1, false};
  }
  for (const bool lineFeeds : {true, false}) {
    SCOPED_TRACE(lineFeeds ? "line feeds" : "no line feeds");
    Screen s("xterm-256color", false, {}, lineFeeds);
    s.show(Frame(kColumns, kRows, Cell{U' ', 7, 1, false}));
    const std::string bytes = s.show(f);
    std::string report;
    ASSERT_EQ(s.differences(f, &report), 0) << report;
    if (lineFeeds) {
      EXPECT_NE(bytes.find("\n\b"), std::string::npos);
      EXPECT_LT(bytes.size(), 3u * 20 * 6 + 60);
    } else {
      EXPECT_EQ(bytes.find('\n'), std::string::npos);
    }
  }
}

// A scrolling region the terminal was given before the writer's first
// frame (the screen library's start at the size its entry says, one row
// short) would make a line feed on its last row scroll: the first frame
// sets the region back before any line feed moves the cursor, and every
// frame after forgetting does the same.
TEST(ScreenWriter, ARegionSetBeforeIsSetBackBeforeALineFeedMoves) {
  Screen s("xterm-256color");
  s.write("\x1b[1;24r");
  Frame f(kColumns, kRows, Cell{U' ', 7, 1, false});
  for (int r = 18; r < kRows; ++r)
    for (int k = 3; k < 40; k += 7) f.at(k, r) = Cell{U'x', 14, 1, false};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::string bytes = s.show(f);
    std::string report;
    ASSERT_EQ(s.differences(f, &report), 0) << report;
    EXPECT_LT(bytes.find("\x1b[r"), bytes.find('\n'));
    s.write("\x1b[1;24r");
    s.writer().forget();
  }
}

}  // namespace
}  // namespace platform::terminal
