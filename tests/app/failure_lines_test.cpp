#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/run.h"
#include "app/state.h"
#include "pc/cp866.h"
#include "hosts/headless/headless_host.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using platform::charKey;
using platform::functionKey;

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string record(std::string text) {
  text.resize(69, ' ');
  return text + "\r\n";
}

// Fifteen topics of three lines each, all on lecture records 1..3, and a
// complete help file.
void writeData(const fs::path& dir, const std::string& index = "   1   3\r\n") {
  std::string idx, lect, help;
  for (int i = 0; i < 15; ++i) idx += index;
  for (int i = 1; i <= 3; ++i) lect += record("line " + std::to_string(i));
  for (int i = 1; i <= 76; ++i) help += record("help " + std::to_string(i));
  writeFile(dir / "runabaza.dat", idx);
  writeFile(dir / "runalect.dat", lect);
  writeFile(dir / "runahelp.dat", help);
}

struct Case {
  const char* what;
  std::function<void(platform::HeadlessHost&, const fs::path&)> prepare;
  int error;
  int line;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class FailureLines : public ::testing::TestWithParam<Case> {};

TEST_P(FailureLines, TheLogNamesTheFailingPlace) {
  const Case& c = GetParam();
  const runatest::TempDir scratch("runa-lines");
  const fs::path& dir = scratch.path();
  writeData(dir);
  platform::HeadlessHost host;
  c.prepare(host, dir);
  EXPECT_EQ(runa::run(host, dir), c.error);
  EXPECT_EQ(runa::state.err, c.error);
  EXPECT_EQ(runa::state.erl, c.line);
  std::ifstream in(dir / "runa-!!!.err", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  const std::string tail = " " + std::to_string(c.error) + " " + *platform::cp866::fromUtf8("в строке") +
                           " " + std::to_string(c.line) + " \r\n";
  EXPECT_NE(log.find(tail), std::string::npos) << "line 47 reads error " << c.error << " at " << c.line;
}

// Past the intro (a key waiting at start) and the credits.
void toMenu(platform::HeadlessHost& h) {
  h.keyAt(0, charKey(' '));
  h.keyOnWait(charKey(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Places, FailureLines,
    ::testing::Values(
        Case{"intro: no graphics adapter",
             [](auto& h, auto&) { h.graphicsSwitches = 0; }, 5, 5},
        Case{"farewell: no graphics adapter",
             [](auto& h, auto&) {
               h.graphicsSwitches = 0;
               toMenu(h);
               h.keyOnWait(charKey(27));
             },
             5, 5},
        Case{"loadtopic: a topic starting at record 0",
             [](auto& h, auto& dir) {
               writeFile(dir / "runabaza.dat", std::string(150, ' '));
               toMenu(h);
               h.keyOnWait(charKey(13));
             },
             63, 920},
        Case{"showtopic: last line two before the first",
             [](auto& h, auto& dir) {
               std::string idx;
               for (int i = 0; i < 15; ++i) idx += "   5   3\r\n";
               writeFile(dir / "runabaza.dat", idx);
               toMenu(h);
               h.keyOnWait(charKey(13));
             },
             9, 920},
        Case{"showhelp: the help file cannot be opened",
             [](auto& h, auto& dir) {
               fs::remove(dir / "runahelp.dat");
               fs::create_directory(dir / "runahelp.dat");
               toMenu(h);
               h.keyOnWait(functionKey(1));
             },
             75, 5},
        Case{"printtopic: out of paper",
             [](auto& h, auto&) {
               h.printerDevice.fault = platform::PrinterFault::OutOfPaper;
               h.printerDevice.faultAfter = 100;
               toMenu(h);
               h.keyOnWait(charKey(13));
               h.keyOnWait(functionKey(9));
             },
             27, 101},
        Case{"printtopic: no printer port",
             [](auto& h, auto&) {
               h.printerDevice.fault = platform::PrinterFault::NoPort;
               toMenu(h);
               h.keyOnWait(charKey(13));
               h.keyOnWait(functionKey(9));
             },
             68, 101}),
    [](const auto& info) { return std::string("case") + std::to_string(info.index); });

}  // namespace
