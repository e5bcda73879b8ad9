// The credits box on the text screen, cell for cell.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/procedures.h"
#include "app/state.h"
#include "app/text.h"
#include "hosts/headless/headless_host.h"
#include "pc/run_error.h"

namespace {

using namespace runa;

struct Cell {
  std::uint8_t ch = ' ', attr = 0x0E;
};
using Screen = std::array<std::array<Cell, 81>, 26>;  // [row][column], from 1

void put(Screen& s, int row, int column, const std::string& cp866, std::uint8_t attr) {
  for (std::size_t i = 0; i < cp866.size(); ++i)
    s[static_cast<std::size_t>(row)][static_cast<std::size_t>(column) + i] = {static_cast<std::uint8_t>(cp866[i]), attr};
}

class Credits : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    loadtables();
    bukva = 1;
    ekran = 3;
  }
  // What the screen must hold: the yellow box on black, the credit text
  // from the table and the prompt on row 25.
  static Screen expected() {
    Screen s{};
    std::string line(56, ' ');
    std::string dash;
    for (int i = 0; i < 56; ++i) dash += dos("─");
    put(s, 5, 14, dos("┌") + dash + dos("┐"), 0x0E);
    put(s, 6, 14, dos("│ Авторы программы") + std::string(39, ' ') + dos("│"), 0x0E);
    put(s, 7, 14, dos("│") + line + dos("│"), 0x0E);
    put(s, 8, 14, dos("│") + line + dos("│"), 0x0E);
    put(s, 9, 14, dos("└") + dash + dos("┘"), 0x0E);
    for (int k = 1; k <= 45; ++k)
      put(s, 7, 20 + k, std::string(1, static_cast<char>(static_cast<int>(creditcodes[1][static_cast<std::size_t>(k)]))), 0x0E);
    for (int k = 32; k <= 44; ++k)
      put(s, 8, k - 11, std::string(1, static_cast<char>(static_cast<int>(creditcodes[3][static_cast<std::size_t>(k)]))), 0x0E);
    put(s, 25, 1, std::string(80, ' '), 0x13);
    put(s, 25, 5, dos("Когда прочтете, нажмите любую клавишу !"), 0x1E);
    return s;
  }
  platform::HeadlessHost host;
};

TEST_F(Credits, ShowsTheBoxCellForCellAndWaitsForAKey) {
  host.keyOnWait(platform::charKey('k'));
  credits();
  EXPECT_EQ(keyin, "k");
  ASSERT_FALSE(host.snapshots.empty());
  const auto& shown = host.snapshots.back();
  EXPECT_TRUE(shown.forKey);
  const Screen want = expected();
  for (int r = 1; r <= 25; ++r)
    for (int k = 1; k <= 80; ++k) {
      const auto& w = want[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)];
      EXPECT_EQ(shown.memory.character(r, k), w.ch) << r << "," << k;
      EXPECT_EQ(shown.memory.attribute(r, k), w.attr) << r << "," << k;
    }
}

TEST_F(Credits, TheHeadingAndTheCreditLinesReadAsText) {
  host.keyOnWait(platform::charKey('k'));
  credits();
  std::string heading, first, second;
  for (int k = 16; k <= 31; ++k) heading += static_cast<char>(pc.memory.character(6, k));
  for (int k = 21; k <= 65; ++k) first += static_cast<char>(pc.memory.character(7, k));
  for (int k = 21; k <= 33; ++k) second += static_cast<char>(pc.memory.character(8, k));
  EXPECT_EQ(heading, dos("Авторы программы"));
  EXPECT_EQ(pc.memory.character(6, 15), ' ');
  EXPECT_EQ(pc.memory.character(6, 32), ' ');
  EXPECT_EQ(pc.memory.character(6, 71), static_cast<std::uint8_t>(dos("│")[0]));
  EXPECT_EQ(first, dos("Составители: кафедра клинической лабораторной"));
  EXPECT_EQ(second, dos("диагностики  "));
  EXPECT_EQ(pc.memory.character(7, 20), ' ');  // seven columns from the border
  EXPECT_EQ(pc.memory.character(7, 14), static_cast<std::uint8_t>(dos("│")[0]));
}

TEST_F(Credits, AnyKeyEndsTheWaitAndStaysInKeyin) {
  const platform::KeyEvent keys[] = {platform::extendedKey(platform::scan::kUp), platform::functionKey(5),
                                     platform::charKey(27), platform::charKey(219)};
  for (const auto key : keys) {
    SetUp();
    host.keyOnWait(key);
    credits();
    const std::string want = key.extended() ? std::string{'\0', static_cast<char>(key.scan)}
                                            : std::string(1, static_cast<char>(key.ascii));
    EXPECT_EQ(keyin, want);
  }
}

TEST_F(Credits, AKeyAlreadyWaitingEndsItAtOnce) {
  host.keyAt(0, platform::charKey(' '));
  credits();
  EXPECT_EQ(keyin, " ");
  EXPECT_TRUE(host.snapshots.empty());  // it never had to wait
  EXPECT_EQ(host.now(), 0);
  EXPECT_EQ(pc.memory.character(5, 14), static_cast<std::uint8_t>(dos("┌")[0]));
}

TEST_F(Credits, ACreditCodeOutsideTheCodePageIsAnIllegalFunctionCall) {
  creditcodes[1][10] = 256;
  try {
    credits();
    ADD_FAILURE() << "no failure";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.number, 5);
  }
  EXPECT_EQ(state.erl, 5);
}

}  // namespace
