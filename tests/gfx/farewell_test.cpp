// The closing picture: the signature drawn segment by segment, and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/procedures.h"
#include "app/state.h"
#include "gfx/graphics_ops.h"
#include "pictures.h"
#include "pc/graphics.h"
#include "pc/run_error.h"

namespace {

using namespace runa;
using platform::charKey;
using platform::DisplayMemory;

class Farewell : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    loadtables();
  }
  // The picture after each number of segments, drawn without pauses on a
  // machine of its own.
  static std::vector<DisplayMemory> stages() {
    const auto tables = state;
    platform::HeadlessHost other;
    pc.reset(other);
    screengraphics();
    std::vector<DisplayMemory> out{pc.memory};
    for (std::size_t i = 2; i <= 248; ++i) {
      drawline(2 * curvex[i - 1] + 60, 150 - 2 * curvey[i - 1], 2 * curvex[i] + 60, 150 - 2 * curvey[i], 2);
      out.push_back(pc.memory);
    }
    state = tables;
    return out;
  }
  platform::HeadlessHost host;
};

TEST_F(Farewell, DrawsAll247SegmentsOneAfterAnotherThenWaitsForAKey) {
  const auto want = stages();
  pc.reset(host);
  host.keyOnWait(charKey('q'));
  farewell();
  EXPECT_EQ(keyin, "q");
  const auto& last = gfxtest::lastKeyWait(host);
  EXPECT_EQ(last.mode, platform::Mode::Graphics);
  EXPECT_EQ(last.memory.bytes, want.back().bytes);
  // Every stage was shown in order while the line drew itself, the last
  // one at the wait for a key.
  std::size_t stage = 1;
  for (const auto& s : host.snapshots) {
    if (s.mode != platform::Mode::Graphics) continue;
    while (stage < want.size() && s.memory.bytes != want[stage].bytes) ++stage;
    ASSERT_LT(stage, want.size()) << "a frame that is no stage of the drawing";
  }
  std::size_t seen = 0;
  stage = 1;
  for (const auto& s : host.snapshots)
    if (stage < want.size() && s.memory.bytes == want[stage].bytes) {
      ++seen;
      ++stage;
    }
  EXPECT_EQ(seen, 247u);
  // It takes between one and two seconds at 150 frames a second.
  EXPECT_GT(last.time, 1.0);
  EXPECT_LT(last.time, 2.0);
}

TEST_F(Farewell, TheSignatureStandsWhereTheTableSays) {
  host.keyOnWait(charKey('q'));
  farewell();
  int x0 = 999, y0 = 999, x1 = -1, y1 = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int p = platform::getPixel(pc.memory, x, y);
      ASSERT_TRUE(p == 0 || p == 2);
      if (p == 2) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  // Doubled, moved right by 60 and turned over below 150: the table's
  // extremes give the picture's.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (std::size_t i = 1; i <= 248; ++i) {
    minX = std::min(minX, curvex[i]);
    maxX = std::max(maxX, curvex[i]);
    minY = std::min(minY, curvey[i]);
    maxY = std::max(maxY, curvey[i]);
  }
  EXPECT_EQ(x0, static_cast<int>(std::nearbyint(2 * minX + 60)));
  EXPECT_EQ(x1, static_cast<int>(std::nearbyint(2 * maxX + 60)));
  EXPECT_EQ(y0, static_cast<int>(std::nearbyint(150 - 2 * maxY)));
  EXPECT_EQ(y1, static_cast<int>(std::nearbyint(150 - 2 * minY)));
  EXPECT_GE(x0, 75);
  EXPECT_EQ(x1, 232);
  EXPECT_GE(y0, 88);
  EXPECT_LE(y1, 130);
  // First and last points: (31, 18) at (122, 114), (86, 22) at (232, 106).
  EXPECT_EQ(platform::getPixel(pc.memory, 122, 114), 2);
  EXPECT_EQ(platform::getPixel(pc.memory, 232, 106), 2);
}

TEST_F(Farewell, APointOnAHalfPixelIsDrawnAtTheEvenNeighbour) {
  struct Case {
    float x, y;  // table units
    int px, py;
  };
  // x 190.5 -> 190, y 103.5 -> 104; x 193.5 -> 194, y 104.5 -> 104.
  const Case cases[] = {{65.25f, 23.25f, 190, 104}, {66.75f, 22.75f, 194, 104}};
  for (const auto& c : cases) {
    SetUp();
    for (std::size_t i = 1; i <= 248; ++i) {
      curvex[i] = c.x;
      curvey[i] = c.y;
    }
    host.keyOnWait(charKey('q'));
    farewell();
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (platform::getPixel(pc.memory, x, y) != 0) lit.emplace_back(x, y);
    EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{c.px, c.py}})) << c.x << "," << c.y;
  }
}

TEST_F(Farewell, AKeyDuringTheDrawingIsLostAndThePictureStillWaits) {
  const auto want = stages();
  pc.reset(host);
  // Pressed half-way through the drawing: the next pause takes it.
  host.keyAt(0.5, charKey('a'));
  host.keyOnWait(charKey('b'));
  farewell();
  EXPECT_EQ(keyin, "b");
  const auto& last = gfxtest::lastKeyWait(host);
  EXPECT_EQ(last.memory.bytes, want.back().bytes);
  EXPECT_GT(last.time, 1.0);  // the drawing kept its pace
}

TEST_F(Farewell, KeysLeftOverAfterTheLastPauseEndTheWaitAtOnce) {
  // 247 pauses take one key each; the 248th key ends the wait.
  for (int i = 0; i < 247; ++i) host.keyAt(0, charKey('a'));
  host.keyAt(0, charKey('b'));
  host.keyAt(0, charKey('c'));
  farewell();
  EXPECT_EQ(keyin, "b");
  EXPECT_EQ(pc.keyboard.size(), 1u);
  EXPECT_EQ(pc.memory.bytes, stages().back().bytes);
}

TEST_F(Farewell, AFailureInItsStepsCarriesItsLineLabel) {
  // Without a display to show the drawing, the first pause fails.
  pc.host = nullptr;
  EXPECT_THROW(farewell(), platform::RunError);
  pc.host = &host;
  EXPECT_EQ(state.erl, 5);
}

}  // namespace
