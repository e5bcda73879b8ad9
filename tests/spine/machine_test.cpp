#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/run_error.h"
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

}  // namespace
