#include <gtest/gtest.h>

#include "app/run.h"
#include "app/state.h"
#include "pc/cp866.h"
#include "hosts/headless/headless_host.h"

namespace {

using platform::charKey;
using platform::Mode;
using platform::Snapshot;

std::string text(const Snapshot& s, int row, int from, int count) {
  std::string out;
  for (int k = from; k < from + count; ++k) out += static_cast<char>(s.memory.character(row, k));
  return platform::cp866::toUtf8(out);
}

bool creditsBox(const Snapshot& s) {
  return s.mode == Mode::Text && text(s, 5, 14, 1) == "┌" && text(s, 9, 71, 1) == "┘";
}
bool mainMenu(const Snapshot& s) {
  return s.mode == Mode::Text && text(s, 7, 24, 10) == "Гемограмма";
}

// The screens a run waited on for a key, in order.
std::vector<std::string> screensWaitedOn(const platform::HeadlessHost& host) {
  std::vector<std::string> seen;
  for (const auto& s : host.snapshots) {
    if (!s.forKey) continue;
    const std::string name = s.mode == Mode::Graphics ? "picture"
                             : creditsBox(s)          ? "credits"
                             : mainMenu(s)            ? "menu"
                                                      : "other";
    if (seen.empty() || seen.back() != name) seen.push_back(name);
  }
  return seen;
}

TEST(StartUp, ScreensFollowInTheirOrder) {
  platform::HeadlessHost host;
  for (int i = 0; i < 4; ++i) host.keyOnWait(charKey(i == 2 ? 27 : ' '));
  EXPECT_EQ(runa::run(host), 0);
  // The intro's last wait, the credits, the menu (Esc), the farewell.
  EXPECT_EQ(screensWaitedOn(host), (std::vector<std::string>{"picture", "credits", "menu", "picture"}));
  // The intro's pauses come before its final wait, all on the graphics screen.
  ASSERT_FALSE(host.snapshots.empty());
  EXPECT_FALSE(host.snapshots.front().forKey);
  EXPECT_EQ(host.snapshots.front().mode, Mode::Graphics);
  EXPECT_EQ(host.keysLeft(), 0u);
}

TEST(StartUp, AKeyWaitingAtStartSkipsTheIntroUntouched) {
  platform::HeadlessHost host;
  host.keyAt(0, platform::functionKey(1));
  host.keyOnWait(platform::functionKey(1));  // F1 on the credits: any key
  host.keyOnWait(charKey(27));
  host.keyOnWait(charKey(' '));
  EXPECT_EQ(runa::run(host), 0);
  const auto& first = host.snapshots.front();
  EXPECT_TRUE(first.forKey);
  EXPECT_TRUE(creditsBox(first)) << "the intro drew nothing and the credits wait at once";
  for (const auto& s : host.snapshots) {
    if (mainMenu(s)) break;
    EXPECT_EQ(s.mode, Mode::Text);
  }
  EXPECT_EQ(screensWaitedOn(host), (std::vector<std::string>{"credits", "menu", "picture"}));
}

TEST(StartUp, ListtextIsEmptyUntilTheMenuFillsIt) {
  platform::HeadlessHost host;
  host.keyAt(0, charKey('x'));
  // Nothing scripted for the credits: the run stops there, before the menu.
  EXPECT_THROW(runa::run(host), platform::Starved);
  for (const auto& line : runa::listtext) EXPECT_TRUE(line.empty());
  EXPECT_EQ(runa::pole, 7);
  EXPECT_EQ(runa::ekran, 3);
}

}  // namespace
