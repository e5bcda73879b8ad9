// runadata build: the exact bytes it writes and the sources it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "tests/tools/harness.h"

namespace runadata_test {
namespace {

TEST(Build, WritesFixedRecordsInCp866) {
  TempDir dir;
  SourceTree tree = smallSet();
  // 69 characters, most of them three bytes long in UTF-8.
  const std::string full = "Ё" + [] {
    std::string rule;
    for (int i = 0; i < 67; ++i) rule += "─";
    return rule;
  }() + "я";
  tree.topics[0] = {"  Гемограмма", "Hb 130-160 г/л", full};
  tree.write(dir / "src");

  const Result run = runadata({"build", (dir / "src").string(), (dir / "out").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_NE(run.out.find("31 lecture lines"), std::string::npos) << run.out;
  EXPECT_EQ(listing(dir / "out"),
            (std::vector<std::string>{"runabaza.dat", "runahelp.dat", "runalect.dat"}));

  // Topic 1 now has 3 lines, topic 2 three, topic 3 one, ..., 31 in all.
  const std::string index = readFile(dir / "out" / "runabaza.dat");
  ASSERT_EQ(index.size(), 150u);
  EXPECT_EQ(recordOf(index, 1, 10), "   1   3\r\n");
  EXPECT_EQ(recordOf(index, 2, 10), "   4   6\r\n");
  EXPECT_EQ(recordOf(index, 3, 10), "   7   7\r\n");
  EXPECT_EQ(recordOf(index, 15, 10), "  31  31\r\n");

  const std::string lecture = readFile(dir / "out" / "runalect.dat");
  ASSERT_EQ(lecture.size(), 31u * 71);
  EXPECT_EQ(recordOf(lecture, 1), record("  \x83\xA5\xAC\xAE\xA3\xE0\xA0\xAC\xAC\xA0"));
  EXPECT_EQ(recordOf(lecture, 2), record("Hb 130-160 \xA3/\xAB"));
  EXPECT_EQ(recordOf(lecture, 3), "\xF0" + std::string(67, '\xC4') + "\xEF\r\n");
  EXPECT_EQ(recordOf(lecture, 4), record("\x92\xA5\xAC\xA0 2"));  // "Тема 2"

  const std::string help = readFile(dir / "out" / "runahelp.dat");
  ASSERT_EQ(help.size(), 76u * 71);
  EXPECT_EQ(recordOf(help, 1), record(""));
  EXPECT_EQ(recordOf(help, 2), record("\xAC\xA5\xAD\xEE 1"));    // "меню 1"
  EXPECT_EQ(recordOf(help, 40), record("\xAC\xA5\xAD\xEE 39"));  // "меню 39"
  EXPECT_EQ(recordOf(help, 41), record(""));
  EXPECT_EQ(recordOf(help, 42), record("\xA2\xA8\xA4 1"));   // "вид 1"
  EXPECT_EQ(recordOf(help, 76), record("\xA2\xA8\xA4 35"));  // "вид 35"
}

TEST(Build, EmptyTopicNamesTheRecordAfterItsPredecessor) {
  TempDir dir;
  SourceTree tree = smallSet();
  tree.topics[1].clear();  // topic 2: no lines
  tree.write(dir / "src");
  const Result run = runadata({"build", (dir / "src").string(), (dir / "out").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string index = readFile(dir / "out" / "runabaza.dat");
  EXPECT_EQ(recordOf(index, 1, 10), "   1   2\r\n");
  EXPECT_EQ(recordOf(index, 2, 10), "   3   2\r\n");
  EXPECT_EQ(recordOf(index, 3, 10), "   3   3\r\n");
}

struct BadSource {
  const char* name;
  std::function<void(SourceTree&)> spoil;
  std::function<void(const fs::path&)> extra;  // applied to the written tree
  std::string file;                            // relative to the source dir
  long line;                                   // 0: the message names no line
  std::string reason;                          // a part of the message
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadSource& c, std::ostream* os) { *os << c.name; }

class BuildRefuses : public testing::TestWithParam<BadSource> {};

TEST_P(BuildRefuses, NamesFileAndLineAndKeepsOldOutput) {
  const BadSource& bad = GetParam();
  TempDir dir;
  const fs::path src = dir / "src";
  const fs::path out = dir / "out";
  smallSet().write(src);
  ASSERT_EQ(runadata({"build", src.string(), out.string()}).status, 0);
  const std::string index = readFile(out / "runabaza.dat");
  const std::string lecture = readFile(out / "runalect.dat");
  const std::string help = readFile(out / "runahelp.dat");

  fs::remove_all(src);
  SourceTree tree = smallSet();
  if (bad.spoil) bad.spoil(tree);
  tree.write(src);
  if (bad.extra) bad.extra(src);
  const Result run = runadata({"build", src.string(), out.string()});

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const std::string where =
      (src / bad.file).string() + (bad.line ? ":" + std::to_string(bad.line) : "") + ": ";
  EXPECT_EQ(run.err.rfind(where, 0), 0u) << run.err;
  EXPECT_NE(run.err.find(bad.reason), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // The earlier output is untouched and no temporary file is left over.
  EXPECT_EQ(listing(out),
            (std::vector<std::string>{"runabaza.dat", "runahelp.dat", "runalect.dat"}));
  EXPECT_EQ(readFile(out / "runabaza.dat"), index);
  EXPECT_EQ(readFile(out / "runalect.dat"), lecture);
  EXPECT_EQ(readFile(out / "runahelp.dat"), help);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BuildRefuses,
    testing::Values(
        BadSource{"LineOf70", [](SourceTree& t) { t.topics[2].push_back(std::string(70, 'x')); },
                  nullptr, "topics/03-t.txt", 2, "70 characters"},
        BadSource{"PlusMinus", [](SourceTree& t) { t.topics[4][1] = "Hb 130±5"; }, nullptr,
                  "topics/05-t.txt", 2, "\"±\" (U+00B1) in column 7 is not in CP866"},
        BadSource{"Tab", [](SourceTree& t) { t.topics[0][0] = "Тема\t1"; }, nullptr,
                  "topics/01-t.txt", 1, "tab in column 5"},
        BadSource{"TrailingBlank", [](SourceTree& t) { t.menu[9] += " "; }, nullptr,
                  "help/menu.txt", 10, "trailing blanks"},
        BadSource{"BadUtf8", [](SourceTree& t) { t.viewer[4] = "вид \xD0"; }, nullptr,
                  "help/viewer.txt", 5, "invalid UTF-8"},
        BadSource{"Escape", [](SourceTree& t) { t.topics[1][2] = "a\x1b[2J"; }, nullptr,
                  "topics/02-t.txt", 3, "control character U+001B in column 2"},
        BadSource{"CarriageReturn", [](SourceTree& t) { t.topics[5][0] += "\r"; }, nullptr,
                  "topics/06-t.txt", 1, "control character U+000D"},
        BadSource{"ArrowPicture", [](SourceTree& t) { t.menu[0] = "↑ вверх"; }, nullptr,
                  "help/menu.txt", 1, "control code 24"},
        BadSource{"MenuHelpOf38", [](SourceTree& t) { t.menu.pop_back(); }, nullptr,
                  "help/menu.txt", 38, "exactly 39 lines"},
        BadSource{"ViewerHelpOf36", [](SourceTree& t) { t.viewer.push_back("x"); }, nullptr,
                  "help/viewer.txt", 36, "exactly 35 lines"},
        BadSource{"MissingTopic", [](SourceTree& t) { t.names[6].clear(); }, nullptr, "topics",
                  0, "no file for topic 07"},
        BadSource{"DuplicateTopic", nullptr,
                  [](const fs::path& src) { writeFile(src / "topics" / "05-other.txt", "x\n"); },
                  "topics/05-t.txt", 0, "already in 05-other.txt"},
        BadSource{"NumberOutOfRange", nullptr,
                  [](const fs::path& src) { writeFile(src / "topics" / "16-more.txt", "x\n"); },
                  "topics/16-more.txt", 0, "NN-slug.txt"}),
    [](const testing::TestParamInfo<BadSource>& info) { return std::string(info.param.name); });

TEST(Build, RefusesMoreLinesThanTheIndexCanName) {
  TempDir dir;
  SourceTree tree = smallSet();
  tree.topics[14].assign(9999, "x");  // the last topic ends past line 9999
  tree.write(dir / "src");
  const Result run = runadata({"build", (dir / "src").string(), (dir / "out").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("15-t.txt"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("9999"), std::string::npos) << run.err;
  EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{});
}

// A command line it does not take: status 2, nothing on the standard
// output, and the error output says what is wrong before pointing to --help.
struct BadLine {
  std::vector<std::string> args;
  const char* says;  // the error output begins so
};

void PrintTo(const BadLine& c, std::ostream* os) {
  *os << "runadata";
  for (const auto& arg : c.args) *os << " " << arg;
}

class BadCommandLine : public testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, SaysWhatIsWrongWithStatus2) {
  const Result run = runadata(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind(GetParam().says, 0), 0u) << run.err;
  EXPECT_NE(run.err.find("Try 'runadata --help' for more information.\n"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    testing::Values(BadLine{{}, "usage: runadata build <datadir> <outdir>"},
                    BadLine{{"frobnicate"}, "runadata: unknown command 'frobnicate'\n"},
                    BadLine{{"frob", "a", "b"}, "runadata: unknown command 'frob'\n"},
                    BadLine{{"build", "only-one"},
                            "runadata: build: missing operand\nusage: runadata build <datadir> <outdir>"},
                    BadLine{{"check"}, "runadata: check: missing operand\nusage: runadata check <dir>"},
                    BadLine{{"check", "a", "b"}, "runadata: check: extra operand 'b'\nusage: runadata check <dir>"},
                    BadLine{{"dump", "a"}, "runadata: dump: missing operand\nusage: runadata dump <dir> <datadir>"},
                    BadLine{{"log"}, "runadata: log: missing operand\nusage: runadata log <file>"},
                    BadLine{{"check", "-x"}, "runadata: unrecognized option '-x'\n"}));

// --help fits a terminal of 80 columns and names every command.
TEST(Help, EveryLineFits80ColumnsAndEveryCommandIsThere) {
  const Result run = runadata({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const auto& line : linesOf(run.out)) EXPECT_LE(line.size(), 80u) << line;
  for (const char* command : {"runadata build <datadir> <outdir>", "runadata check <dir>",
                              "runadata dump <dir> <datadir>", "runadata find <dir> <words>...",
                              "runadata log <file>"})
    EXPECT_NE(run.out.find(command), std::string::npos) << command;
  // The way to write the log's name in bash.
  EXPECT_NE(run.out.find("runadata log 'runa-!!!.err'"), std::string::npos);
}

}  // namespace
}  // namespace runadata_test
