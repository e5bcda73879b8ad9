// runadata dump: sources written back from a set, and built again to the
// same bytes.
#include <gtest/gtest.h>

#include <functional>

#include "tests/tools/harness.h"

namespace runadata_test {
namespace {

void buildOrFail(const fs::path& src, const fs::path& out) {
  const Result run = runadata({"build", src.string(), out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
}

void expectSameSet(const fs::path& a, const fs::path& b) {
  for (const char* name : {"runabaza.dat", "runalect.dat", "runahelp.dat"})
    EXPECT_EQ(readFile(a / name), readFile(b / name)) << name;
}

// First lines that exercise the file names of a dump: Cyrillic and ASCII
// letters, punctuation runs, letters without a Latin form, blank lines
// before the title, titles with nothing to spell and an empty topic.
SourceTree richSet() {
  SourceTree tree = smallSet();
  const std::string rule69 = [] {
    std::string rule;
    for (int i = 0; i < 69; ++i) rule += "═";
    return rule;
  }();
  tree.topics[0] = {"                          Гемограмма", "", "  Hb    130-160 г/л", rule69};
  tree.topics[1] = {"", "  Ёжик в тумане: WBC 4-9!", "", ""};
  tree.topics[2] = {"--- Щука, Эхо, Юла, Яма, Жук, Хор, Цех, Чай, Шар ---"};
  tree.topics[6] = {};
  tree.topics[7] = {"", "═══", "текст"};
  tree.topics[8] = {"Їжак Ўгорь", "строка\u00A0"};  // a no-break space is not a blank
  tree.topics[9] = {"Ъ ь ъ"};
  tree.topics[10] = {"                          КОС и газы крови"};
  tree.topics[11] = {[] {
    std::string line;
    for (int i = 0; i < 69; ++i) line += "щ";
    return line;
  }()};
  tree.topics[13] = {"Объем циркулирующей крови", "ОЦК"};
  tree.topics[14] = {"Гемодинамика, сократимость сердца"};
  tree.menu[38] = "Ёё № ° √ ■ ┌─┐ │ └─┘";
  return tree;
}

TEST(Dump, RoundTripGivesTheSameBytes) {
  TempDir dir;
  const SourceTree tree = richSet();
  tree.write(dir / "src");
  buildOrFail(dir / "src", dir / "first");

  const Result run = runadata({"dump", (dir / "first").string(), (dir / "dumped").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;

  buildOrFail(dir / "dumped", dir / "second");
  expectSameSet(dir / "first", dir / "second");

  const std::vector<std::string> names = {
      "01-gemogramma.txt",
      "02-ezhik-v-tumane-wbc-4-9.txt",
      "03-shchuka-ekho-yula-yama-zhuk-khor-tsekh-chay-shar.txt",
      "04-tema-4.txt",
      "05-tema-5.txt",
      "06-tema-6.txt",
      "07-topic.txt",
      "08-topic.txt",
      "09-zhak-gor.txt",
      "10-topic.txt",
      "11-kos-i-gazy-krovi.txt",
      "12-" + [] {
        std::string slug;
        for (int i = 0; i < 16; ++i) slug += "shch";  // cut to 64 characters
        return slug;
      }() + ".txt",
      "13-tema-13.txt",
      "14-obem-tsirkuliruyushchey-krovi.txt",
      "15-gemodinamika-sokratimost-serdtsa.txt"};
  EXPECT_EQ(listing(dir / "dumped" / "topics"), names);
  EXPECT_EQ(listing(dir / "dumped" / "help"),
            (std::vector<std::string>{"menu.txt", "viewer.txt"}));

  // Each file holds its source lines again, trailing blanks removed.
  const auto text = [](const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
  };
  for (std::size_t k = 0; k < names.size(); ++k)
    EXPECT_EQ(readFile(dir / "dumped" / "topics" / names[k]), text(tree.topics[k])) << names[k];
  EXPECT_EQ(readFile(dir / "dumped" / "help" / "menu.txt"), text(tree.menu));
  EXPECT_EQ(readFile(dir / "dumped" / "help" / "viewer.txt"), text(tree.viewer));
}

TEST(Dump, OverwritesItsOwnEarlierDump) {
  TempDir dir;
  smallSet().write(dir / "src");
  buildOrFail(dir / "src", dir / "set");
  for (int pass = 0; pass < 2; ++pass) {
    const Result run = runadata({"dump", (dir / "set").string(), (dir / "dumped").string()});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(listing(dir / "dumped" / "topics").size(), 15u);
}

struct Undumpable {
  const char* name;
  std::function<void(const fs::path& set, const fs::path& datadir)> apply;
  std::string where;   // relative to the set, or to the data dir for "topics/"
  std::string reason;  // a part of the message
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Undumpable& c, std::ostream* os) { *os << c.name; }

class DumpRefuses : public testing::TestWithParam<Undumpable> {};

TEST_P(DumpRefuses, WritesNothing) {
  TempDir dir;
  smallSet().write(dir / "src");
  buildOrFail(dir / "src", dir / "set");
  const Undumpable& bad = GetParam();
  bad.apply(dir / "set", dir / "dumped");
  const auto before = listing(dir / "dumped" / "topics");

  const Result run = runadata({"dump", (dir / "set").string(), (dir / "dumped").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const fs::path base = bad.where.rfind("topics/", 0) == 0 ? dir / "dumped" : dir / "set";
  EXPECT_EQ(run.err.rfind((base / bad.where).string(), 0), 0u) << run.err;
  EXPECT_NE(run.err.find(bad.reason), std::string::npos) << run.err;
  EXPECT_EQ(listing(dir / "dumped" / "topics"), before);
  EXPECT_EQ(listing(dir / "dumped" / "help"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Sets, DumpRefuses,
    testing::Values(
        Undumpable{"ZeroByteInTopic",
                   [](const fs::path& s, const fs::path&) {
                     patch(s / "runalect.dat", 71 + 2, std::string(1, '\0'));
                   },
                   "runalect.dat:2: ", "zero byte in column 3"},
        Undumpable{"ControlByteInHelp",
                   [](const fs::path& s, const fs::path&) {
                     patch(s / "runahelp.dat", 4 * 71, "\x07");
                   },
                   "runahelp.dat:5: ", "control byte in column 1"},
        Undumpable{"BadRange",
                   [](const fs::path& s, const fs::path&) {
                     patch(s / "runabaza.dat", 30, "   9   7");
                   },
                   "runabaza.dat:4: ", "no usable range"},
        Undumpable{"MissingIndex",
                   [](const fs::path& s, const fs::path&) { fs::remove(s / "runabaza.dat"); },
                   "runabaza.dat: ", "cannot be read"},
        Undumpable{"LeftoverTopicFile",
                   [](const fs::path&, const fs::path& d) {
                     writeFile(d / "topics" / "03-old.txt", "x\n");
                   },
                   "topics/03-old.txt: ", "would stand beside"}),
    [](const testing::TestParamInfo<Undumpable>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace runadata_test
