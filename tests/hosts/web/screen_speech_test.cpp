// What a screen reader hears as the real program's screen changes: in the
// menu the entry under the bar and its place, in a topic the lines that
// came into view, elsewhere the rows that changed; never the frame's lines,
// nothing for a frame that shows the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "hosts/headless/headless_host.h"
#include "hosts/web/screen_speech.h"
#include "pc/cp866.h"
#include "pc/keyboard.h"
#include "pc/run_error.h"
#include "tests/support/build_tree.h"

namespace {

using platform::DisplayMemory;
using platform::Mode;
using platform::web::Frame;
using platform::web::spokenChange;

const auto kSpace = platform::charKey(' ');
const auto kEnter = platform::charKey(13);
const auto kDown = platform::extendedKey(80);
const auto kUp = platform::extendedKey(72);
const auto kHome = platform::extendedKey(71);
const auto kEnd = platform::extendedKey(79);
const auto kPgDn = platform::extendedKey(81);

struct Screen {
  DisplayMemory memory;
  Mode mode;
};

// The screens at each wait for a key of the program run with `keys`.
std::vector<Screen> screensOf(const std::vector<platform::KeyEvent>& keys) {
  platform::HeadlessHost host;
  for (const auto& k : keys) host.keyOnWait(k);
  try {
    runa::run(host, runatest::dataDir());
  } catch (const platform::Starved&) {
  }
  std::vector<Screen> screens;
  for (const auto& s : host.snapshots)
    if (s.forKey) screens.push_back({s.memory, s.mode});
  return screens;
}

std::string said(const Screen& before, const Screen& after) {
  return spokenChange(Frame{before.memory, before.mode}, Frame{after.memory, after.mode});
}

// A row's cells from `from` to `to` as a person reads them: the lines and
// blocks of CP866 (176..223, 254) are drawn, not read.
std::string cellsRead(const Screen& s, int row, int from, int to) {
  std::string out;
  bool blank = false;
  for (int k = from; k <= to; ++k) {
    const auto code = s.memory.character(row, k);
    if (code == ' ' || code == 0 || (code >= 176 && code <= 223) || code == 254) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    platform::cp866::appendUtf8(out, platform::cp866::glyph(code));
  }
  return out;
}

bool anyDrawn(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = platform::cp866::decodeUtf8(text, at).value_or(0);
    if ((cp >= 0x2500 && cp <= 0x259f) || cp == 0x25a0) return true;
  }
  return false;
}

TEST(ScreenSpeech, TheMenuSaysTheEntryUnderTheBarAndItsPlace) {
  const auto s = screensOf({kSpace, kSpace, kDown, kDown, kUp, kEnd, kHome});
  ASSERT_EQ(s.size(), 8u);
  const struct {
    std::size_t from;
    const char* expected;
  } steps[] = {
      {2, "Белки крови, 2 из 16"},
      {3, "Остаточный азот и его компоненты, 3 из 16"},
      {4, "Белки крови, 2 из 16"},
      {5, "Выход в систему, 16 из 16"},
      {6, "Гемограмма, 1 из 16"},
  };
  for (const auto& step : steps) EXPECT_EQ(said(s[step.from], s[step.from + 1]), step.expected) << step.from;
  // The menu coming after the credits: where the bar stands.
  EXPECT_EQ(said(s[1], s[2]), "Гемограмма, 1 из 16");
}

TEST(ScreenSpeech, ATopicSaysTheLinesThatCameIntoViewAndNeverItsFrame) {
  const auto s = screensOf({kSpace, kSpace, kEnter, kDown, kPgDn, kUp, kUp});
  ASSERT_EQ(s.size(), 8u);
  // The lines the frame shows (rows 3..22, columns 6..74), blank ones left out.
  const auto page = [](const Screen& screen) {
    std::string out;
    for (int r = 3; r <= 22; ++r) {
      const auto line = cellsRead(screen, r, 6, 74);
      if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
    }
    return out;
  };
  // Opened: its first twenty lines, nothing else.
  EXPECT_EQ(said(s[2], s[3]), page(s[3]));
  // One line down: the one new line at the bottom.
  EXPECT_EQ(said(s[3], s[4]), cellsRead(s[4], 22, 6, 74));
  // A page down: twenty lines, all new.
  EXPECT_EQ(said(s[4], s[5]), page(s[5]));
  // One line up: the one new line at the top.
  EXPECT_EQ(said(s[5], s[6]), cellsRead(s[6], 3, 6, 74));
  for (std::size_t i = 1; i < s.size(); ++i) EXPECT_FALSE(anyDrawn(said(s[i - 1], s[i]))) << i;
}

TEST(ScreenSpeech, NothingIsSaidForAScreenThatShowsTheSame) {
  const auto s = screensOf({kSpace, kSpace, kHome});
  ASSERT_EQ(s.size(), 4u);
  // Home with the bar already at the top changes nothing.
  EXPECT_EQ(said(s[2], s[3]), "");
  EXPECT_EQ(said(s[3], s[3]), "");
}

TEST(ScreenSpeech, TheCreditsAreReadWithoutTheirBox) {
  const auto s = screensOf({kSpace, kSpace});
  ASSERT_GE(s.size(), 2u);
  const auto credits = said(s[0], s[1]);
  EXPECT_NE(credits.find("Когда прочтете, нажмите любую клавишу !"), std::string::npos) << credits;
  EXPECT_FALSE(anyDrawn(credits)) << credits;
}

}  // namespace
