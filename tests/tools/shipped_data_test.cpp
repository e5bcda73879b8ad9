// The data that ships with the program: it builds, checks clean, its
// topics carry the menu's titles and a dump of it builds the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tests/tools/harness.h"
#include "tests/support/menu_titles.h"
#include "tests/support/build_tree.h"

namespace runadata_test {
namespace {

using runatest::kMenuTitles;

std::string trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

TEST(ShippedData, BuildsChecksCleanAndRoundTrips) {
  const fs::path data = runatest::sourceDir() / "data";
  std::vector<std::string> topics;
  for (const auto& name : listing(data / "topics"))
    if (fs::path(name).extension() == ".txt") topics.push_back(name);
  // The menu has fifteen topics: a topic file missing fails the test.
  ASSERT_EQ(topics.size(), 15u) << "topic files in " << (data / "topics").string();

  TempDir dir;
  const Result built = runadata({"build", data.string(), (dir / "set").string()});
  ASSERT_EQ(built.status, 0) << built.err;

  const Result checked = runadata({"check", (dir / "set").string()});
  EXPECT_EQ(checked.status, 0);
  // Only the line of what was checked: no finding.
  EXPECT_EQ(linesOf(checked.out).size(), 1u) << checked.out;
  EXPECT_EQ(checked.out.rfind("runadata: nothing wrong in ", 0), 0u) << checked.out;
  EXPECT_NE(checked.out.find(": runabaza.dat 15 topics, runalect.dat "), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find(" lines, runahelp.dat 76 lines\n"), std::string::npos) << checked.out;

  for (std::size_t k = 0; k < topics.size(); ++k) {
    const auto lines = linesOf(readFile(data / "topics" / topics[k]));
    ASSERT_FALSE(lines.empty()) << topics[k];
    EXPECT_EQ(trimmed(lines[0]), kMenuTitles[k]) << topics[k];
    EXPECT_GE(lines.size(), 60u) << topics[k];
  }

  const Result dumped = runadata({"dump", (dir / "set").string(), (dir / "dumped").string()});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  const Result rebuilt = runadata({"build", (dir / "dumped").string(), (dir / "again").string()});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  for (const char* name : {"runabaza.dat", "runalect.dat", "runahelp.dat"})
    EXPECT_EQ(readFile(dir / "set" / name), readFile(dir / "again" / name)) << name;
}

}  // namespace
}  // namespace runadata_test
