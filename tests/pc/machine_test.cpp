#include <gtest/gtest.h>

#include <functional>

#include "pc/graphics.h"
#include "hosts/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/run_error.h"
#include "tests/support/run_error.h"

namespace {

using platform::DisplayMemory;
using platform::Machine;

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { m.reset(host); }
  std::string row(int r, int from, int to) const {
    std::string s;
    for (int k = from; k <= to; ++k) s += static_cast<char>(m.memory.character(r, k));
    return s;
  }
  platform::HeadlessHost host;
  Machine m;
};

using runatest::errorOf;

TEST_F(MachineTest, CellsFollowThePcLayout) {
  m.color(14, 1);
  m.locate(3, 5);
  m.print("AB");
  EXPECT_EQ(m.memory.bytes[2 * 160 + 4 * 2], 'A');
  EXPECT_EQ(m.memory.bytes[2 * 160 + 4 * 2 + 1], 1 * 16 + 14);
  EXPECT_EQ(m.memory.bytes[2 * 160 + 5 * 2], 'B');
  EXPECT_EQ(m.row, 3);
  EXPECT_EQ(m.column, 7);
}

TEST_F(MachineTest, ClearFillsBlanksInTheCurrentColours) {
  m.color(1, 3);
  m.cls();
  for (int r : {1, 25})
    for (int k : {1, 80}) {
      EXPECT_EQ(m.memory.character(r, k), ' ');
      EXPECT_EQ(m.memory.attribute(r, k), 3 * 16 + 1);
    }
}

TEST_F(MachineTest, AnItemThatDoesNotFitStartsOnTheNextRow) {
  m.locate(2, 75);
  m.print("1234567");
  EXPECT_EQ(row(2, 75, 80), "      ");
  EXPECT_EQ(row(3, 1, 7), "1234567");
  // A single item longer than the row breaks where the row ends.
  m.locate(10, 1);
  m.print(std::string(85, 'x'));
  EXPECT_EQ(m.memory.character(10, 80), 'x');
  EXPECT_EQ(row(11, 1, 6), "xxxxx ");
}

TEST_F(MachineTest, WritingOnTheLastRowNeverScrolls) {
  m.locate(1, 1);
  m.print("top");
  m.locate(25, 78);
  m.print("abcdef");  // does not fit: goes to the next row, which is row 25
  m.newline();
  m.print("z");
  EXPECT_EQ(row(1, 1, 3), "top");
  EXPECT_EQ(m.memory.character(25, 1), 'z');
  EXPECT_EQ(row(25, 2, 6), "bcdef");
  EXPECT_EQ(m.row, 25);
}

TEST_F(MachineTest, BadArgumentsAreErrorFive) {
  struct Case {
    const char* what;
    std::function<void(Machine&)> op;
  };
  const Case cases[] = {
      {"row 0", [](Machine& x) { x.locate(0, 1); }},
      {"row 26", [](Machine& x) { x.locate(26, 1); }},
      {"column 81", [](Machine& x) { x.locate(1, 81); }},
      {"colour 16", [](Machine& x) { x.color(16, 0); }},
      {"background -1", [](Machine& x) { x.color(1, -1); }},
      {"page 2", [](Machine& x) { x.copyPage(0, 2); }},
      {"page -1", [](Machine& x) { x.copyPage(-1, 0); }},
      {"poke 256", [](Machine& x) { x.poke(0, 256); }},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf([&] { c.op(m); }), 5) << c.what;
}

TEST_F(MachineTest, PageCopyAndBackRestoresEveryByte) {
  for (int i = 0; i < 4000; ++i) m.poke(i, (i * 7) & 255);
  const auto before = m.memory;
  m.copyPage(0, 1);
  m.cls();
  m.copyPage(1, 0);
  EXPECT_TRUE(std::equal(before.bytes.begin(), before.bytes.begin() + 4000, m.memory.bytes.begin()));
  EXPECT_EQ(m.peek(4096 + 3), before.bytes[3]);
}

TEST_F(MachineTest, GraphicsPixelsUseTheCgaBanks) {
  m.setMode(platform::Mode::Graphics);
  platform::setPixel(m.memory, 0, 0, 3);
  platform::setPixel(m.memory, 5, 1, 2);
  EXPECT_EQ(m.memory.bytes[0], 0b11000000);
  EXPECT_EQ(m.memory.bytes[8192 + 1], 0b00100000);  // pixel 5 is the second of its byte
  EXPECT_EQ(platform::getPixel(m.memory, 5, 1), 2);
  EXPECT_EQ(platform::getPixel(m.memory, 400, 1), 0);
}

// Whatever writes the display memory, the next wait presents the frame
// when what the display shows has changed, and only then.
TEST_F(MachineTest, AFrameIsPresentedWhenWhatTheDisplayShowsHasChanged) {
  using platform::Mode;
  struct Case {
    const char* what;
    Mode mode;
    std::function<void(Machine&)> prepare;  // before the frame shown last
    std::function<void(Machine&)> change;
    bool presented;
  };
  const auto nothing = [](Machine&) {};
  const Case cases[] = {
      {"nothing", Mode::Text, nothing, nothing, false},
      {"a print", Mode::Text, nothing, [](Machine& m) { m.print("x"); }, true},
      {"an attribute poked", Mode::Text, nothing, [](Machine& m) { m.poke(161, 0x1E); }, true},
      {"the last cell written directly", Mode::Text, nothing, [](Machine& m) { m.memory.bytes[3998] = 'z'; }, true},
      {"the same byte again", Mode::Text, nothing, [](Machine& m) { m.poke(0, m.peek(0)); }, false},
      {"a change undone", Mode::Text, nothing,
       [](Machine& m) {
         const int was = m.peek(0);
         m.poke(0, was ^ 1);
         m.poke(0, was);
       },
       false},
      {"page 1 only", Mode::Text, nothing,
       [](Machine& m) {
         m.poke(4096 + 10, 'q');
         m.copyPage(0, 1);
       },
       false},
      {"page 1 copied over page 0", Mode::Text, [](Machine& m) { m.poke(4096, 'q'); },
       [](Machine& m) { m.copyPage(1, 0); }, true},
      {"past the text page", Mode::Text, nothing, [](Machine& m) { m.memory.bytes[4000] = 'q'; }, false},
      {"to graphics", Mode::Text, nothing, [](Machine& m) { m.setMode(Mode::Graphics); }, true},
      {"a pixel on an odd line", Mode::Graphics, nothing,
       [](Machine& m) { platform::setPixel(m.memory, 5, 199, 2); }, true},
      {"a pixel on an even line", Mode::Graphics, nothing,
       [](Machine& m) { platform::setPixel(m.memory, 319, 0, 1); }, true},
      {"between the banks of lines", Mode::Graphics, nothing, [](Machine& m) { m.memory.bytes[8100] = 0xFF; },
       false},
      {"back to text", Mode::Graphics, nothing, [](Machine& m) { m.setMode(Mode::Text); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.reset(host);
    m.setMode(c.mode);
    c.prepare(m);
    m.present();
    const int before = host.presents;
    c.change(m);
    m.present();
    EXPECT_EQ(host.presents - before, c.presented ? 1 : 0);
    ASSERT_TRUE(host.shown.has_value());
    EXPECT_TRUE(host.shown->showsSame(m.memory, m.mode)) << "the host shows the frame as it stands";
  }
}

}  // namespace
