#include "screens.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/host_texts.h"
#include "app/run.h"
#include "platform/machine.h"
#include "platform/terminal/frame.h"

namespace e2e {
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

bool blank(char32_t glyph) { return glyph == U' ' || glyph == U'\u00a0'; }

// The header's date (columns 9..18) and time (71..78) on row 1.
bool clockCell(const platform::terminal::Placement& at, int column, int row) {
  if (row != at.top) return false;
  const int k = column - at.left + 1;
  return (k >= 9 && k <= 18) || (k >= 71 && k <= 78);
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

int differingCells(const Terminal& t, const platform::Snapshot& expected, std::string* report, int listed) {
  using platform::terminal::composeFrame;
  const auto frame = composeFrame(expected.memory, expected.mode, t.columns(), t.rows(),
                                  runa::tooSmallNotice(t.columns(), t.rows()));
  const auto at = platform::terminal::placeText(t.columns(), t.rows());
  const bool text = expected.mode == platform::Mode::Text;
  std::ostringstream out;
  int differing = 0;
  for (int y = 0; y < t.rows(); ++y)
    for (int x = 0; x < t.columns(); ++x) {
      if (text && at.fits && clockCell(at, x, y)) continue;
      const auto& want = frame.at(x, y);
      const ShownCell shown = t.cell(y, x);
      const bool same = shown.glyph == want.glyph && shown.background == want.background &&
                        (blank(want.glyph) || shown.foreground == want.foreground);
      if (same) continue;
      if (++differing <= listed)
        out << "cell (" << y << ", " << x << ") shows U+" << std::hex << static_cast<unsigned>(shown.glyph) << std::dec
            << ' ' << shown.foreground << " on " << shown.background << ", expected U+" << std::hex
            << static_cast<unsigned>(want.glyph) << std::dec << ' ' << int{want.foreground} << " on "
            << int{want.background} << '\n';
    }
  if (report) *report = out.str() + t.dump();
  return differing;
}

void expectRestored(const Terminal& t) {
  const termios m = t.modes();
  EXPECT_TRUE(m.c_lflag & ICANON);
  EXPECT_TRUE(m.c_lflag & ECHO);
  EXPECT_TRUE(m.c_lflag & ISIG);
  EXPECT_TRUE(m.c_iflag & ICRNL);
  EXPECT_TRUE(m.c_oflag & OPOST);
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_TRUE(t.cursorVisible());
}

}  // namespace e2e
