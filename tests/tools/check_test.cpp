// runadata check: one line of what it checked on a clean set, one line per
// problem otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tests/tools/harness.h"

namespace runadata_test {
namespace {

// The small set built: topics of 2, 3, 1, 2, 3, 1, ... lines, so topic 1
// is lines 1..2, topic 2 lines 3..5, topic 3 line 6, ..., topic 15 line 30.
fs::path builtSmallSet(const TempDir& dir) {
  smallSet().write(dir / "src");
  const Result run = runadata({"build", (dir / "src").string(), (dir / "set").string()});
  if (run.status != 0) throw std::runtime_error(run.err);
  return dir / "set";
}

void setIndex(const fs::path& set, int topic, const std::string& fields) {
  patch(set / "runabaza.dat", (topic - 1) * 10, fields);
}

// A clean set: one line of what was checked, nothing else.
TEST(Check, CleanSetSaysWhatWasChecked) {
  TempDir dir;
  const fs::path set = builtSmallSet(dir);
  const Result run = runadata({"check", set.string()});
  EXPECT_EQ(run.status, 0);
  // The small set's topics have 2, 3, 1, 2, 3, 1, ... lines: 30 in all.
  EXPECT_EQ(run.out, "runadata: nothing wrong in " + set.string() +
                         ": runabaza.dat 15 topics, runalect.dat 30 lines, runahelp.dat 76 lines\n");
  EXPECT_EQ(run.err, "");
}

// Number fields are read as the program reads them: blanks anywhere,
// leading zeros and a sign change nothing.
class CheckNumberField : public testing::TestWithParam<std::string> {};

TEST_P(CheckNumberField, ReadsAsTheSameLine) {
  TempDir dir;
  const fs::path set = builtSmallSet(dir);
  setIndex(set, 15, GetParam());
  const Result run = runadata({"check", set.string()});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("nothing wrong"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Forms, CheckNumberField,
                         testing::Values("30  30  ", "00300030", "3 0 3 0 ", " +30+ 30",
                                         "\t30\t\r30\n"));

struct Damage {
  const char* name;
  std::function<void(const fs::path&)> apply;
  std::vector<std::string> findings;  // file names relative to the set
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class CheckReports : public testing::TestWithParam<Damage> {};

TEST_P(CheckReports, EachProblemOnItsOwnLine) {
  TempDir dir;
  const fs::path set = builtSmallSet(dir);
  const Damage& damage = GetParam();
  damage.apply(set);
  const std::string before = readFile(set / "runalect.dat");

  const Result run = runadata({"check", set.string()});
  std::string expected;
  for (const auto& finding : damage.findings) expected += (set / finding).string() + "\n";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(set / "runalect.dat"), before);  // changes nothing
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CheckReports,
    testing::Values(
        Damage{"PastLectureSize", [](const fs::path& s) { setIndex(s, 15, "  30  31"); },
               {"runabaza.dat:15: lines 30..31 reach past the end of runalect.dat (30 records)"}},
        Damage{"FirstBelowOne", [](const fs::path& s) { setIndex(s, 1, "   0   2"); },
               {"runabaza.dat:1: lines 0..2: the first is below 1"}},
        Damage{"Overlap", [](const fs::path& s) { setIndex(s, 2, "   2   5"); },
               {"runabaza.dat:2: topic 2 shares lecture line 2 with topic 1"}},
        Damage{"FirstPastLastPlusOne", [](const fs::path& s) { setIndex(s, 4, "   9   7"); },
               {"runabaza.dat:4: lines 9..7: the first is past the last + 1",
                "runalect.dat:7: lines 7..8 in no topic"}},
        Damage{"NotANumber", [](const fs::path& s) { setIndex(s, 1, "1x     2"); },
               {"runabaza.dat:1: first line field \"1x  \" is not a number",
                "runalect.dat:1: lines 1..2 in no topic"}},
        Damage{"ZeroBytesInLastField",
               [](const fs::path& s) { setIndex(s, 3, std::string("   6\0\0\0\0", 8)); },
               {"runabaza.dat:3: last line field \"\\x00\\x00\\x00\\x00\" is not a number",
                "runalect.dat:6: line 6 in no topic"}},
        Damage{"IndexRecordEnd", [](const fs::path& s) { patch(s / "runabaza.dat", 28, "\n\r"); },
               {"runabaza.dat:3: record ends in 0x0A 0x0D, not CR LF"}},
        Damage{"ZeroByteInLine",
               [](const fs::path& s) { patch(s / "runalect.dat", 2 * 71 + 4, std::string(1, '\0')); },
               {"runalect.dat:3: zero byte in column 5"}},
        Damage{"EscapeInHelp",
               [](const fs::path& s) { patch(s / "runahelp.dat", 9 * 71, "\x1b"); },
               {"runahelp.dat:10: control character 0x1B in column 1"}},
        Damage{"LectureRecordEnd",
               [](const fs::path& s) { patch(s / "runalect.dat", 71 + 69, "  "); },
               {"runalect.dat:2: record ends in 0x20 0x20, not CR LF"}},
        Damage{"ShortHelp",
               [](const fs::path& s) {
                 writeFile(s / "runahelp.dat", readFile(s / "runahelp.dat").substr(0, 75 * 71));
               },
               {"runahelp.dat: 75 records, the two help texts need 76"}},
        Damage{"SizeNotAMultiple",
               [](const fs::path& s) {
                 writeFile(s / "runalect.dat", readFile(s / "runalect.dat") + "x");
               },
               {"runalect.dat: 2131 bytes, not a whole number of 71-byte records"}},
        Damage{"LineInNoTopic",
               [](const fs::path& s) {
                 writeFile(s / "runalect.dat", readFile(s / "runalect.dat") + record("extra"));
               },
               {"runalect.dat:31: line 31 in no topic"}},
        Damage{"ShortIndex",
               [](const fs::path& s) {
                 writeFile(s / "runabaza.dat", readFile(s / "runabaza.dat").substr(0, 140));
               },
               {"runabaza.dat: 14 records, the 15 topics of the menu need 15",
                "runalect.dat:30: line 30 in no topic"}},
        Damage{"MissingHelp", [](const fs::path& s) { fs::remove(s / "runahelp.dat"); },
               {"runahelp.dat: missing"}}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A FIFO would have the check wait in open for a writer, a device (here
// /dev/zero) would be read without end, and a file can be far larger than
// any data file: each is reported, and none is read past what the format
// allows.
TEST(Check, WhatIsNotADataFileIsReportedAndNeverReadWithoutEnd) {
  TempDir dir;
  const fs::path set = builtSmallSet(dir);
  fs::remove(set / "runalect.dat");
  ASSERT_EQ(::mkfifo((set / "runalect.dat").c_str(), 0644), 0);
  fs::remove(set / "runahelp.dat");
  fs::create_symlink("/dev/zero", set / "runahelp.dat");
  // One byte more than 9999 records of 71 bytes.
  writeFile(set / "runabaza.dat", std::string(9999 * 71 + 1, ' '));
  const Result run = runadata({"check", set.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, (set / "runabaza.dat").string() + ": larger than a data file can be (709929 bytes)\n" +
                         (set / "runalect.dat").string() + ": not a regular file (a FIFO)\n" +
                         (set / "runahelp.dat").string() + ": not a regular file (a device)\n");
}

TEST(Check, EmptyDirectoryMissesAllThreeFiles) {
  TempDir dir;
  const Result run = runadata({"check", dir.path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, (dir / "runabaza.dat").string() + ": missing\n" +
                         (dir / "runalect.dat").string() + ": missing\n" +
                         (dir / "runahelp.dat").string() + ": missing\n");
}

}  // namespace
}  // namespace runadata_test
