// A terminal whose answers come late, as over a link: an answer to the
// status report the host asks after each frame may come while an Esc waits
// for the rest of a sequence. Esc then another key must stay two keys.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/run.h"
#include "harness.h"
#include "hosts/headless/headless_host.h"
#include "hosts/terminal/key_decoder.h"
#include "image_terminal.h"
#include "screens.h"
#include "tests/support/build_tree.h"

namespace e2e {
namespace {

using platform::charKey;
using platform::extendedKey;
using platform::scan::kDown;
using platform::scan::kPgDn;
using platform::scan::kUp;

bool menuShown(const Terminal& t) { return t.contains(U"-вверх/вниз"); }

// Reads the program's output until `at` on the steady clock.
void until(Terminal& t, double at) {
  while (seconds() < at) t.waitUntil([] { return false; }, at - seconds());
}

// Whether the program takes all that was typed since it had read `read`
// bytes in all with `typed` typed (within a generous limit), looked at
// every millisecond. Between those points it reads nothing but the
// terminal.
bool readByTheProgram(Terminal& t, std::size_t read, std::size_t typed) {
  const double limit = seconds() + 5;
  while (t.programRead() - read < t.typed() - typed) {
    if (seconds() > limit) return false;
    t.waitUntil([] { return false; }, 0.001);
  }
  return true;
}

bool waitsInPoll(const Terminal& t) {
  const auto call = t.systemCall();
  return !call.empty() && call[0] == std::to_string(SYS_ppoll);
}

// As found with the Esc's wait of 35 ms: answers 30 ms late, in a topic
// Down, Esc 5 ms later, Up 50 ms after the Esc. The times are scaled to
// the wait, so the answer to the frame of Down always comes while the Esc
// waits, and Up after the Esc's own wait but before an answer's would end.
// Three times over: each time the topic closes and the bar moves up, with
// no bell, as on the headless host.
TEST(LateAnswers, EscThenAKeyStayTwoKeysWhenAnAnswerComesBetween) {
  const double scale = platform::terminal::kEscapeWait / 0.035;
  Profile profile = plainTerminal();
  profile.answerDelay = 0.030 * scale;
  TerminalOptions options;
  const auto received = script(options, profile);
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  std::vector<platform::KeyEvent> keys = {charKey(' '), charKey(' ')};
  for (int i = 0; i < 3; ++i) {
    t.send("\x1b[B");
    keys.push_back(extendedKey(kDown));
  }
  ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 4; })) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  ASSERT_GE(received->statusQueries, 1) << "the terminal is asked for its status after a frame";
  const int bells = t.bells();
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    t.send("\r");
    keys.push_back(charKey(13));
    ASSERT_TRUE(t.waitUntil([&] { return inTopic(t); })) << t.dump();
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    // The answer to the topic's frame went last: once it is read, all is.
    ASSERT_TRUE(t.waitUntil([&] { return t.lastSendRead(); }));
    const int asked = received->statusQueries;
    const std::size_t read = t.programRead(), typed = t.typed();
    t.send("\x1b[B");
    const double down = seconds();
    until(t, down + 0.005 * scale);
    t.send("\x1b");
    // From when the program has read the Esc: it cannot have read it later.
    ASSERT_TRUE(readByTheProgram(t, read, typed));
    const double esc = seconds();
    until(t, esc + 0.050 * scale);
    t.send("\x1b[A");
    for (const auto key : {extendedKey(kDown), charKey(27), extendedKey(kUp)}) keys.push_back(key);
    ASSERT_TRUE(t.waitUntil([&] { return menuShown(t) && barEntry(t) == 4 - run; })) << t.dump();
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    EXPECT_GT(received->statusQueries, asked) << "Down's frame asked for the status";
    EXPECT_EQ(t.bells(), bells);
  }
  const auto waits = headlessKeyWaits(keys);
  ASSERT_EQ(waits.size(), keys.size() + 1);
  std::string report;
  EXPECT_EQ(differingCells(t, waits.back(), &report), 0) << report;
}

// The headless host's beeps for the same keys, one at each wait.
int headlessBeeps(const std::vector<platform::KeyEvent>& keys) {
  platform::HeadlessHost host;
  for (const auto& key : keys) host.keyOnWait(key);
  try {
    runa::run(host, runatest::dataDir());
  } catch (const platform::Starved&) {
  }
  return static_cast<int>(std::count_if(host.sounds.begin(), host.sounds.end(), [](const auto& s) { return s.beep; }));
}

// As found: a 9,600 B/s line whose terminal answers the status report
// after each frame once it has taken the frame, and a burst of keys a
// little more than an Esc's wait apart (each read by the program before
// the next is typed). Answers come at any moment among the keys; the run
// ends where the headless host's does, with its bells.
TEST(LateAnswers, ABurstOverASlowLineEndsAsOnTheHeadlessHost) {
  struct Key {
    const char* bytes;
    platform::KeyEvent key;
  };
  const Key enter{"\r", charKey(13)}, esc{"\x1b", charKey(27)}, down{"\x1b[B", extendedKey(kDown)},
      up{"\x1b[A", extendedKey(kUp)}, pgdn{"\x1b[6~", extendedKey(kPgDn)};
  const std::vector<Key> burst = {enter, down, down, down, esc, down, enter, pgdn, esc, up, up, enter, down, esc};
  TerminalOptions options;
  const auto received = script(options, plainTerminal());
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const int bells = t.bells();
  std::vector<platform::KeyEvent> keys = {charKey(' '), charKey(' ')};
  const int asked = received->statusQueries;
  t.limitReading(9600);
  const double gap = platform::terminal::kEscapeWait + 0.005;
  for (const Key& k : burst) {
    // Counted from a moment when the program waits in ppoll(2): it reads
    // no file then (some keys open a topic's).
    ASSERT_TRUE(t.waitUntil([&] { return waitsInPoll(t) && t.lastSendRead(); }, 10)) << t.dump();
    const std::size_t read = t.programRead(), typed = t.typed();
    t.send(k.bytes);
    keys.push_back(k.key);
    ASSERT_TRUE(readByTheProgram(t, read, typed));
    until(t, seconds() + gap);
  }
  ASSERT_TRUE(t.waitForKeyWait(60)) << t.dump();
  t.limitReading(0);
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  EXPECT_GT(received->statusQueries, asked) << "the frames asked for the status";
  const auto waits = headlessKeyWaits(keys);
  ASSERT_EQ(waits.size(), keys.size() + 1);
  std::string report;
  EXPECT_EQ(differingCells(t, waits.back(), &report), 0) << report;
  EXPECT_EQ(t.bells() - bells, headlessBeeps(keys));
}

}  // namespace
}  // namespace e2e
