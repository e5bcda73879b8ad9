// A terminal on a slow line (ssh over a poor link): it takes in the
// program's output a few kilobytes a second while keys keep coming. The
// program does not queue a frame for every key: it gives the terminal the
// newest screen once it has taken the last, and the screen it ends on is
// the newest.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <vector>

#include "harness.h"
#include "image_terminal.h"
#include "screens.h"
#include "tests/support/build_tree.h"

namespace e2e {
namespace {

using platform::charKey;
using platform::extendedKey;

constexpr int kKeys = 50;

TEST(SlowLine, TheNewestScreenGoesOutOnceTheLastIsTakenAndTheLastShownIsTheNewest) {
  std::vector<platform::KeyEvent> keys = {charKey(' '), charKey(' '), charKey(13)};
  for (int i = 0; i < kKeys; ++i) keys.push_back(extendedKey(platform::scan::kDown));
  const auto waits = headlessKeyWaits(keys);
  ASSERT_EQ(waits.size(), keys.size() + 1);

  TerminalOptions options;
  const auto received = script(options, plainTerminal());
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send("\r");
  ASSERT_TRUE(t.waitForText(U"-печать")) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const int framesBefore = received->statusQueries;
  ASSERT_GE(framesBefore, 1) << "the terminal answers status reports, and is asked after each frame";

  t.limitReading(6400);
  const double start = seconds();
  for (int i = 1; i <= kKeys; ++i) {
    t.send("\x1b[B");
    const double next = start + i * 0.010;
    t.waitUntil([&] { return seconds() >= next; }, next - seconds());
  }
  // The program has caught up once it waits for a key alone (no frame
  // held back for the line); what is still on the way is then read at
  // full speed.
  ASSERT_TRUE(t.waitForKeyWait(60)) << t.dump();
  t.limitReading(0);
  t.settle(0.1);

  std::string report;
  EXPECT_EQ(differingCells(t, waits.back(), &report), 0) << report;
  const int frames = received->statusQueries - framesBefore;
  EXPECT_GE(frames, 2);
  EXPECT_LT(frames, kKeys / 2) << "a frame for nearly every key";
}

// The frame that waits for the terminal to take the last one when the
// program ends goes out all the same: a terminal without an alternate
// screen (the Linux console) keeps the picture the program ended on.
TEST(SlowLine, TheFrameThatWaitsWhenTheProgramEndsGoesOut) {
  TerminalOptions options;
  options.program = runatest::built("key_driver");
  options.withData = false;
  options.type = "linux";
  options.palette = Palette::Ansi16;
  // Two rows to spare: the shell's prompt goes below the picture, which
  // moves up a row.
  options.rows = 27;
  const auto received = script(options, plainTerminal());
  Terminal t(options);
  ASSERT_TRUE(t.waitForText(U"waiting")) << t.dump();
  // The report asked after that frame is read too.
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const int asked = received->statusQueries;

  // The terminal takes the frame of many keys slowly, a packet at a
  // time, and answers the report after it only once it has read all of
  // it; the frame after it, the run's last (q ends it), waits for that
  // when the program ends.
  t.limitReading(100);
  const std::size_t before = t.bytesRead();
  t.send("0123456789abcdefghijklmnop");
  ASSERT_TRUE(t.waitUntil([&] { return t.bytesRead() > before; }, 30));
  ASSERT_EQ(received->statusQueries, asked) << "the frame came whole, no test of a frame that waits";
  t.send("q");
  const auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  t.limitReading(0);
  t.settle(0.2);
  EXPECT_EQ(received->statusQueries, asked + 1) << "the keys' frame asks, the last frame does not";
  EXPECT_TRUE(t.find(U" 110 111 112 113")) << t.dump();
}

}  // namespace
}  // namespace e2e
