#include "screens.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

#include "app/run.h"
#include "pc/machine.h"
#include "hosts/terminal/block_mapper.h"

namespace e2e {

bool clockField(int row, int column) {
  return row == 1 && ((column >= 9 && column <= 18) || (column >= 71 && column <= 78));
}

namespace {

std::vector<platform::Snapshot> headlessRun(const std::vector<platform::KeyEvent>& keys,
                                            const std::filesystem::path& directory) {
  platform::HeadlessHost host;
  for (const auto& key : keys) host.keyOnWait(key);
  try {
    runa::run(host, directory);
  } catch (const platform::Starved&) {
    // The keys are over: the run stands at its next wait, as the terminal's does.
  }
  return host.snapshots;
}

// Where the 80 x 25 screen stands: centred in a terminal that holds it,
// the rest the PC's black border.
struct Centred {
  bool fits;
  int left, top;
};
Centred centred(int columns, int rows) {
  if (columns < 80 || rows < 25) return {false, 0, 0};
  return {true, (columns - 80) / 2, (rows - 25) / 2};
}

// In a terminal too small for it, one line in its middle says so.
std::u32string tooSmallNotice(int columns, int rows) {
  return U"Нужен терминал не меньше 80x25, сейчас " + fromUtf8(std::to_string(columns) + "x" + std::to_string(rows));
}

bool clockCell(const Centred& at, int column, int row) { return clockField(row - at.top + 1, column - at.left + 1); }

double luminance(const runatest::PcScreen& pc, int colour) {
  const runatest::Rgb& c = pc.colours[static_cast<std::size_t>(colour & 15)];
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// A terminal without colours still tells the PC's light cells from its
// dark ones: a cell whose background is lighter than its text is shown in
// reverse video, bright text on a dark background in bold.
bool sameWithoutColours(const ShownCell& shown, const ShownCell& want, const runatest::PcScreen& pc) {
  const bool reverse = luminance(pc, want.background) > luminance(pc, want.foreground);
  if (shown.glyph != want.glyph || shown.reverse != reverse) return false;
  return blank(want.glyph) || shown.bold == ((want.foreground & 8) != 0 && !reverse);
}

}  // namespace

std::vector<platform::Snapshot> headlessKeyWaits(const std::vector<platform::KeyEvent>& keys,
                                                 const std::filesystem::path& directory) {
  std::vector<platform::Snapshot> waits;
  for (auto& s : headlessRun(keys, directory))
    if (s.forKey) waits.push_back(std::move(s));
  return waits;
}

std::vector<platform::Snapshot> headlessWaits(const std::vector<platform::KeyEvent>& keys,
                                              const std::filesystem::path& directory) {
  return headlessRun(keys, directory);
}

namespace {

std::vector<ShownCell> expectedCells(const platform::Snapshot& expected, int columns, int rows,
                                     const runatest::PcScreen& pc) {
  const ShownCell border{U' ', 7, 0};
  std::vector<ShownCell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), border);
  auto at = [&](int x, int y) -> ShownCell& { return cells[static_cast<std::size_t>(y * columns + x)]; };
  // Below 40 x 15 a picture cannot give each of the graphics screen's 40
  // text columns a cell: the notice of a text screen too large stands in
  // its place.
  const bool pictureShown = columns >= 40 && rows >= 15;
  if (expected.mode == platform::Mode::Graphics && pictureShown) {
    const auto frame = platform::terminal::mapGraphics(expected.memory, columns, rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        const auto& cell = frame.at(x, y);
        at(x, y) = {cell.glyph, cell.foreground, cell.background};
      }
    return cells;
  }
  const Centred place = centred(columns, rows);
  if (!place.fits || expected.mode == platform::Mode::Graphics) {
    const std::u32string notice = tooSmallNotice(columns, rows);
    const int width = std::min(static_cast<int>(notice.size()), columns);
    for (int i = 0; i < width; ++i) at((columns - width) / 2 + i, rows / 2).glyph = notice[static_cast<std::size_t>(i)];
    return cells;
  }
  for (int r = 1; r <= 25; ++r)
    for (int k = 1; k <= 80; ++k) {
      const int attribute = expected.memory.attribute(r, k);
      // The attribute's top bit makes the text blink; the background has
      // the three bits below it.
      at(place.left + k - 1, place.top + r - 1) = {pc.glyph(expected.memory.character(r, k)), attribute & 15,
                                                   (attribute >> 4) & 7};
    }
  return cells;
}

}  // namespace

int differingCells(const Terminal& t, const platform::Snapshot& expected, std::string* report, int listed,
                   const runatest::PcScreen& pc) {
  const auto cells = expectedCells(expected, t.columns(), t.rows(), pc);
  const Centred place = centred(t.columns(), t.rows());
  const bool text = expected.mode == platform::Mode::Text;
  std::ostringstream out;
  int differing = 0;
  for (int y = 0; y < t.rows(); ++y)
    for (int x = 0; x < t.columns(); ++x) {
      if (text && place.fits && clockCell(place, x, y)) continue;
      const ShownCell& want = cells[static_cast<std::size_t>(y * t.columns() + x)];
      const ShownCell shown = t.cell(y, x, pc);
      const bool same = t.palette() == Palette::Mono
                            ? sameWithoutColours(shown, want, pc)
                            : shown.glyph == want.glyph && shown.background == want.background &&
                                  (blank(want.glyph) || shown.foreground == want.foreground);
      if (same) continue;
      if (++differing <= listed)
        out << "cell (" << y << ", " << x << ") shows U+" << std::hex << static_cast<unsigned>(shown.glyph) << std::dec
            << ' ' << shown.foreground << " on " << shown.background << (shown.reverse ? " reversed" : "")
            << (shown.bold ? " bold" : "") << ", expected U+" << std::hex
            << static_cast<unsigned>(want.glyph) << std::dec << ' ' << want.foreground << " on " << want.background
            << '\n';
    }
  if (report) *report = out.str() + t.dump();
  return differing;
}

bool showsOpeningPicture(const Terminal& t) {
  return t.contains(U"R") || t.contains(U"Для начала работы нажмите клавишу");
}

namespace {

void expectLinesEdited(const termios& m) {
  EXPECT_TRUE(m.c_lflag & ICANON);
  EXPECT_TRUE(m.c_lflag & ECHO);
  EXPECT_TRUE(m.c_lflag & ISIG);
  EXPECT_TRUE(m.c_iflag & ICRNL);
}

}  // namespace

void expectRestored(const Terminal& t) {
  const termios m = t.modes();
  expectLinesEdited(m);
  EXPECT_TRUE(m.c_oflag & OPOST);
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_TRUE(t.cursorVisible());
}

void expectInputRestored(const Terminal& t) { expectLinesEdited(t.inputModes()); }

// The farewell draws itself and waits for a key; keys pressed while it
// draws only shorten its pauses. (Drawing is slow in a sanitizer build,
// hence the generous limit.)
void expectLeftThroughTheFarewell(Terminal& t) {
  t.send("\x1b");
  std::optional<int> status;
  for (int i = 0; i < 180 && !status; ++i) {
    status = t.waitExit(0.5);
    if (!status) t.send(" ");
  }
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expectRestored(t);
}

// SIGXFSZ is not among them: the program ignores it, so that a file grown
// past its limit is a failed write, which it reports.
const std::vector<int>& endingSignals() {
  static const std::vector<int> signals = {
      SIGTERM,  SIGHUP,  SIGSEGV, SIGABRT, SIGINT,   SIGQUIT,      SIGPIPE,      SIGBUS,  SIGFPE,
      SIGILL,   SIGTRAP, SIGSYS,  SIGUSR1, SIGUSR2,  SIGALRM,      SIGVTALRM,    SIGPROF, SIGPWR,
      SIGSTKFLT, SIGIO,  SIGXCPU, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX - 1, SIGRTMAX};
  return signals;
}

void expectEndedBy(Terminal& t, int signal) {
  ASSERT_EQ(::kill(t.pid(), signal), 0);
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << "the program did not end\n" << t.dump();
  // The shell reports such an end as 128 + the signal's number.
  ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
  EXPECT_EQ(WTERMSIG(*status), signal);
  expectRestored(t);
}

bool blank(char32_t glyph) { return glyph == U' ' || glyph == U'\u00a0'; }

bool inTopic(const Terminal& t) { return t.contains(U"-печать"); }

}  // namespace e2e
