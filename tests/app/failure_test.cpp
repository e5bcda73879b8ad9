#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/state.h"
#include "hosts/headless/headless_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/build_tree.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Failure : public ::testing::Test {
 protected:
  // Past the intro and the credits, then Enter on the first topic.
  int chooseFirstTopic(platform::LocalTime at, std::string* report = nullptr) {
    platform::HeadlessHost host;
    host.startTime = at;
    host.keyAt(0, platform::charKey(' '));
    host.keyOnWait(platform::charKey(' '));
    host.keyOnWait(platform::charKey(13));
    return runa::run(host, dir, report);
  }

  const runatest::TempDir scratch{"runa-failure"};
  const fs::path dir = scratch.path();
};

// The index file is missing: opening it creates it empty, its record reads
// as zeros, and the first lecture line asked for is record 0.
TEST_F(Failure, AMissingIndexEndsInTheTrapWithAGoldenRecord) {
  std::string report;
  EXPECT_EQ(chooseFirstTopic({2026, 12, 22, 10, 30, 0}, &report), 63);
  EXPECT_TRUE(fs::exists(dir / "runabaza.dat"));
  EXPECT_EQ(fs::file_size(dir / "runabaza.dat"), 0u);
  EXPECT_EQ(runa::state.erl, 920);

  const fs::path golden = runatest::sourceDir() / "tests/app/golden/missing-index.err";
  const std::string log = slurp(dir / "runa-!!!.err");
  if (!fs::exists(golden)) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << log;
    FAIL() << "wrote " << golden << ": review it and run again";
  }
  EXPECT_EQ(log, slurp(golden));

  // A second failure in a later run adds its record after the first.
  EXPECT_EQ(chooseFirstTopic({2026, 12, 23, 8, 0, 0}), 63);
  const std::string both = slurp(dir / "runa-!!!.err");
  ASSERT_GT(both.size(), log.size());
  EXPECT_EQ(both.substr(0, log.size()), log);
  EXPECT_EQ(both.size(), 2 * log.size());
  EXPECT_NE(both.find("23-12-2026", log.size()), std::string::npos);
}

// Failing in the intro, before the menu was ever entered: the window, view
// and topic numbers are still those of program start, the colours those
// that the start-up set just before.
TEST_F(Failure, AFailureBeforeTheMenuLogsTheStartValues) {
  platform::HeadlessHost host;
  host.graphicsSwitches = 0;  // the intro cannot enter graphics mode
  EXPECT_EQ(runa::run(host, dir), 5);
  const std::string log = slurp(dir / "runa-!!!.err");
  std::vector<std::string> lines;
  for (std::size_t from = 0, at; (at = log.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(log.substr(from, at - from));
  ASSERT_EQ(lines.size(), 49u);
  // Lines 2..18 without the dates (lines 9 and 10): the value after the zone.
  const std::pair<int, const char*> values[] = {{2, " 0 "},  {3, " 0 "},  {4, " 0 "},  {5, " 7 "},  {6, " 5 "},
                                                {7, " 1 "},  {8, " 3 "},  {11, " 0 "}, {12, " 0 "}, {13, " 0 "},
                                                {14, " 0 "}, {15, " 0 "}, {16, " 0 "}, {17, " 0 "}, {18, " 0 "}};
  for (const auto& [line, value] : values) {
    const std::string& text = lines[static_cast<std::size_t>(line - 1)];
    const std::size_t zone = text.size() - std::string(value).size();
    EXPECT_EQ(zone % 14, 0u) << "line " << line;
    EXPECT_EQ(text.substr(zone), value) << "line " << line;
  }
}

}  // namespace
