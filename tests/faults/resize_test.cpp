// The terminal resized under the program, in the opening picture, the
// menu and a topic: each time the whole screen is drawn again at the new
// size exactly as the host draws that display memory there, and the
// program goes on from where it stood.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "pc/machine.h"
#include "screens.h"
#include "tests/support/build_tree.h"

namespace e2e {
namespace {

using platform::charKey;
using platform::extendedKey;

struct Size {
  int columns, rows;
};

// Larger and centred, too small for the text screen (the one-line
// notice), one column wider, and back to the PC's own size.
const Size kTextSizes[] = {{100, 30}, {132, 43}, {60, 20}, {81, 25}, {80, 25}};

std::string sizeName(const Size& s) { return std::to_string(s.columns) + "x" + std::to_string(s.rows); }

void expectShownAfterResizes(Terminal& t, const platform::Snapshot& expected) {
  for (const Size& size : kTextSizes) {
    SCOPED_TRACE(sizeName(size));
    t.resize(size.columns, size.rows);
    const bool shown = t.waitUntil([&] { return differingCells(t, expected) == 0; }, 30);
    std::string report;
    if (!shown) differingCells(t, expected, &report);
    ASSERT_TRUE(shown) << report;
  }
}

void expectShown(Terminal& t, const platform::Snapshot& expected) {
  const bool shown = t.waitUntil([&] { return differingCells(t, expected) == 0; }, 30);
  std::string report;
  if (!shown) differingCells(t, expected, &report);
  ASSERT_TRUE(shown) << report;
}

TEST(Resize, TheMenuIsDrawnAgainAtEachSizeAndGoesOn) {
  const std::vector<platform::KeyEvent> keys = {charKey(' '), charKey(' '), extendedKey(platform::scan::kDown)};
  const auto waits = headlessKeyWaits(keys);
  ASSERT_EQ(waits.size(), 4u);
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_NO_FATAL_FAILURE(expectShownAfterResizes(t, waits[2]));
  // The bar still moves, and only as it would have without the resizes.
  t.send("\x1b[B");
  ASSERT_NO_FATAL_FAILURE(expectShown(t, waits[3]));
}

TEST(Resize, ATopicIsDrawnAgainAtEachSizeAndKeepsItsView) {
  const std::vector<platform::KeyEvent> keys = {charKey(' '), charKey(' '), charKey(13),
                                                extendedKey(platform::scan::kPgDn),
                                                extendedKey(platform::scan::kDown)};
  const auto waits = headlessKeyWaits(keys);
  ASSERT_EQ(waits.size(), 6u);
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send("\r");
  ASSERT_TRUE(t.waitForText(U"-печать")) << t.dump();
  t.send("\x1b[6~");
  ASSERT_NO_FATAL_FAILURE(expectShown(t, waits[4]));
  ASSERT_NO_FATAL_FAILURE(expectShownAfterResizes(t, waits[4]));
  t.send("\x1b[B");
  ASSERT_NO_FATAL_FAILURE(expectShown(t, waits[5]));
}

TEST(Resize, TheOpeningPictureIsDrawnAgainAtEachSize) {
  // Every frame the opening picture presents, as the headless host saw it
  // at each of its waits; no key is pressed until its end.
  std::vector<platform::Snapshot> frames;
  for (auto& s : headlessWaits({charKey(' '), charKey(' ')}))
    if (s.mode == platform::Mode::Graphics) frames.push_back(std::move(s));
  const auto keyWaits = headlessKeyWaits({charKey(' '), charKey(' ')});
  ASSERT_GE(frames.size(), 10u);
  ASSERT_EQ(keyWaits.size(), 3u);
  const platform::Snapshot& last = keyWaits[0];
  const platform::Snapshot& credits = keyWaits[1];
  ASSERT_EQ(last.mode, platform::Mode::Graphics);

  auto showsSomeFrame = [&](const Terminal& t) {
    for (const auto& f : frames)
      if (differingCells(t, f, nullptr, 0) == 0) return true;
    return false;
  };

  // The build whose clock runs eight times fast: the picture's seconds go
  // by in an eighth.
  TerminalOptions options;
  options.program = runatest::built("runa-fastclock");
  Terminal t(options);
  // The first disc, or a later part of the picture.
  ASSERT_TRUE(t.waitUntil([&] { return showsOpeningPicture(t); }, 10)) << t.dump();
  // A size the picture fills across, one it fills down, one smaller than
  // the text screen, one too small for the picture's text (the notice).
  for (const Size size : {Size{120, 40}, Size{200, 50}, Size{64, 20}, Size{39, 15}}) {
    SCOPED_TRACE(sizeName(size));
    t.resize(size.columns, size.rows);
    t.settle(0.02, 1);
    ASSERT_TRUE(t.waitUntil([&] { return showsSomeFrame(t); }, 30)) << t.dump();
  }
  t.resize(160, 50);
  ASSERT_TRUE(t.waitUntil([&] { return differingCells(t, last) == 0; }, 30)) << [&] {
    std::string report;
    differingCells(t, last, &report);
    return report;
  }();
  // The picture's last pause (a second, an eighth on this clock) ends; its
  // key, sent once the program waits for one, brings the credits, centred
  // at this size.
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  t.send(" ");
  ASSERT_NO_FATAL_FAILURE(expectShown(t, credits));
}

}  // namespace
}  // namespace e2e
