#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/procedures.h"
#include "app/state.h"
#include "errtrap/number_form.h"
#include "pc/cp866.h"
#include "pc/graphics.h"
#include "hosts/headless/headless_host.h"
#include "pc/run_error.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace runa;

namespace {

std::string cp(std::string_view utf8) { return *platform::cp866::fromUtf8(utf8); }

TEST(NumberForm, PrintsAsTheBasicOfThePc) {
  const std::pair<float, const char*> cases[] = {
      {0, " 0 "},          {16, " 16 "},           {-1, "-1 "},         {120, " 120 "},
      {1e7f, " 1E+07 "},   {0.5f, " .5 "},         {1234567.5f, " 1234568 "},
      {-3e20f, "-3E+20 "}, {9999999, " 9999999 "}, {-0.25f, "-.25 "},  {12345678, " 1.234568E+07 "},
      {0.001f, " .001 "},  {1e-9f, " 1E-09 "},     {-0.0f, " 0 "}};
  for (auto [value, text] : cases) EXPECT_EQ(numberform(value), text) << value;
}

class Trap : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    pc.files.directory = dir;
  }
  // Runs the trap as a failure would and gives back how the run ended.
  platform::ProgramExit fail(int number, int line) {
    state.err = number;
    state.erl = line;
    try {
      errtrap();
    } catch (const platform::ProgramExit& exit) {
      return exit;
    }
    ADD_FAILURE() << "the trap returned";
    return {};
  }
  std::string log() const {
    std::ifstream in(dir / "runa-!!!.err", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
      out.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "every line ends with CR LF";
    return out;
  }

  const runatest::TempDir scratch{"runa-trap"};
  const fs::path dir = scratch.path();
  platform::HeadlessHost host;
};

TEST_F(Trap, WritesTheWholeRecord) {
  host.startTime = {2026, 3, 5, 9, 7, 2};
  c = 0;
  cc = 3;
  ccc = 4;
  pole = 7, bord = 5, bukva = 1, ekran = 3;
  n1 = 120, n2 = 245, b = 126;
  dlin = 40, vsot = 18, kolstr = 16, xx = 21, yy = 5;
  pc.locate(25, 1);
  pc.print("hint");
  pc.poke((25 - 1) * 160 + 5 * 2, 24);
  pc.poke((25 - 1) * 160 + 6 * 2, 25);
  const auto exit = fail(27, 101);
  EXPECT_EQ(exit.status, 27);

  const std::string bar(80, static_cast<char>(254));
  std::vector<std::string> want = {
      bar,
      "c=" + std::string(12, ' ') + " 0 ",
      "cc=" + std::string(11, ' ') + " 3 ",
      "ccc=" + std::string(10, ' ') + " 4 ",
      "pole=" + std::string(9, ' ') + " 7 ",
      "bord" + std::string(10, ' ') + " 5 ",
      "bukva" + std::string(9, ' ') + " 1 ",
      "ekran" + std::string(9, ' ') + " 3 ",
      cp("Дата") + std::string(10, ' ') + "05-03-2026",
      cp("Время") + std::string(9, ' ') + "09:07:02",
      "n1=" + std::string(11, ' ') + " 120 ",
      "n2=" + std::string(11, ' ') + " 245 ",
      "dlin=" + std::string(9, ' ') + " 40 ",
      "vsot=" + std::string(9, ' ') + " 18 ",
      "kolstr=" + std::string(7, ' ') + " 16 ",
      cp("Координата xx=") + std::string(14, ' ') + " 21 ",
      cp("Координата yy=") + std::string(14, ' ') + " 5 ",
      cp("Размерность лекционного массива b=") + std::string(8, ' ') + " 126 ",
      " ",
      " ",
  };
  for (int r = 1; r <= 24; ++r) want.push_back(std::string(80, ' '));
  want.push_back("hint " + std::string{24, 25} + std::string(73, ' '));
  want.push_back("");
  want.push_back(cp("Ошибка N") + " 27 " + cp("в строке") + " 101 ");
  want.push_back(bar);
  want.push_back("");
  EXPECT_EQ(lines(log()), want);
}

TEST_F(Trap, ReportsOnTheScreenAtTheCursorInTheColoursInForce) {
  pc.color(14, 4);
  pc.locate(10, 70);
  const auto exit = fail(63, 920);
  // "Возникла ошибка N " does not fit in the 11 columns left: next row.
  std::string row;
  for (int k = 1; k <= 36; ++k) row += static_cast<char>(pc.memory.character(11, k));
  EXPECT_EQ(row, cp("Возникла ошибка N  63  в строке 920 "));
  EXPECT_EQ(pc.memory.attribute(11, 1), 4 * 16 + 14);
  EXPECT_EQ(pc.memory.character(10, 70), ' ');
  EXPECT_EQ(exit.report, row);
  EXPECT_EQ(pc.row, 12);
  EXPECT_EQ(pc.column, 1);  // the line break after the report
}

TEST_F(Trap, CopiesEveryByteOfTheCellsControlBytesIncluded) {
  for (int k = 1; k <= 80; ++k) pc.poke((3 - 1) * 160 + (k - 1) * 2, k - 1);  // 0..79
  for (int k = 1; k <= 80; ++k) pc.poke((4 - 1) * 160 + (k - 1) * 2, (176 + k) & 255);
  fail(5, 0);
  const auto got = lines(log());
  ASSERT_EQ(got.size(), 49u);
  for (int k = 1; k <= 80; ++k) {
    EXPECT_EQ(static_cast<unsigned char>(got[22][k - 1]), k - 1) << k;
    EXPECT_EQ(static_cast<unsigned char>(got[23][k - 1]), (176 + k) & 255) << k;
  }
}

TEST_F(Trap, WhileAPictureIsShownCopiesThePictureBytes) {
  pc.setMode(platform::Mode::Graphics);
  for (int x = 0; x < 320; x += 3) platform::setPixel(pc.memory, x, x % 200, 1 + x % 3);
  const auto memory = pc.memory;
  fail(5, 5);
  const auto got = lines(log());
  ASSERT_EQ(got.size(), 49u);
  for (int r = 1; r <= 25; ++r)
    for (int k = 1; k <= 80; ++k)
      ASSERT_EQ(static_cast<unsigned char>(got[19 + r][k - 1]), memory.character(r, k)) << r << "," << k;
}

// A failure while a picture is shown: the report is drawn as text on the
// graphics screen, at the text cursor, in the colour in force, moving on to
// the next row as it would on the text screen.
TEST_F(Trap, WhileAPictureIsShownReportsInTheGraphicsText) {
  pc.setMode(platform::Mode::Graphics);
  pc.locate(20, 30);
  fail(5, 5);
  EXPECT_EQ(pc.mode, platform::Mode::Graphics);
  const std::string report = cp("Возникла ошибка N  5  в строке 5 ");
  for (int k = 1; k <= 40; ++k) {
    const platform::CellGlyph cell = platform::readCell(pc.memory, 21, k);
    if (k > static_cast<int>(report.size()) || report[static_cast<std::size_t>(k - 1)] == ' ') {
      EXPECT_TRUE(cell.exact && cell.colour == 0) << "column " << k << " stays blank";
      continue;
    }
    const auto code = static_cast<std::uint8_t>(report[static_cast<std::size_t>(k - 1)]);
    EXPECT_TRUE(cell.exact) << k;
    EXPECT_EQ(cell.colour, 3) << k;
    EXPECT_NE(std::find(cell.codes.begin(), cell.codes.end(), code), cell.codes.end()) << "column " << k;
  }
  // Nothing went where the cursor stood: the first item did not fit there.
  for (int k = 30; k <= 40; ++k) EXPECT_EQ(platform::readCell(pc.memory, 20, k).colour, 0) << k;
}

TEST_F(Trap, ASecondFailureAppendsAndKeepsTheFirstRecord) {
  fail(63, 920);
  const std::string first = log();
  pc.reset(host);
  pc.files.directory = dir;
  fail(9, 920);
  const std::string both = log();
  ASSERT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(lines(both).size(), 98u);
  EXPECT_NE(both.find(cp("Ошибка N") + " 9 "), std::string::npos);
}

TEST_F(Trap, WritesOverEndOfFileMarksOnlyWhereTheyEndTheFile) {
  struct Case {
    const char* what;
    std::string before;
    std::size_t kept;  // bytes of `before` that stay
  };
  const std::string earlier = "record\x1a" "after\r\n";
  const Case cases[] = {
      {"trailing marks", "old\r\n\x1a\x1a\x1a", 5},
      {"a mark followed by data", earlier, earlier.size()},
      {"a mark inside, marks at the end", earlier + "\x1a\x1a", earlier.size()},
      {"only marks", "\x1a", 0},
  };
  for (const auto& c : cases) {
    {
      std::ofstream(dir / "runa-!!!.err", std::ios::binary) << c.before;
    }
    pc.reset(host);
    pc.files.directory = dir;
    fail(57, 101);
    const std::string got = log();
    EXPECT_EQ(got.substr(0, c.kept), c.before.substr(0, c.kept)) << c.what;
    EXPECT_EQ(got.substr(c.kept, 80), std::string(80, static_cast<char>(254))) << c.what;
    EXPECT_EQ(lines(got.substr(c.kept)).size(), 49u) << c.what;
  }
}

TEST_F(Trap, ALogThatCannotBeWrittenStopsWithAShortReport) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    int second;
  };
  const Case cases[] = {
      {"disk full", [&] { fs::create_symlink("/dev/full", dir / "runa-!!!.err"); }, 61},
      {"a folder in its place", [&] { fs::create_directory(dir / "runa-!!!.err"); }, 75},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir / "runa-!!!.err");
    c.prepare();
    pc.reset(host);
    pc.files.directory = dir;
    const auto exit = fail(63, 920);
    EXPECT_EQ(exit.status, 63) << c.what;
    EXPECT_EQ(exit.report, cp("Ошибка") + " " + std::to_string(c.second) + " " + cp("при записи ") +
                               "runa-!!!.err")
        << c.what;
    std::string row;
    for (int k = 1; k <= static_cast<int>(exit.report.size()); ++k)
      row += static_cast<char>(pc.memory.character(1, k));
    EXPECT_EQ(row, exit.report) << c.what;
  }
  fs::remove_all(dir / "runa-!!!.err");
}

}  // namespace
