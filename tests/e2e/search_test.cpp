// The terminal host's own options from the user's side of a terminal:
// `runa --find` listing what it found (the words in reverse video, in the
// locale's encoding, the exit status saying whether anything was found)
// and `runa --open` starting the program and taking it to the place by its
// keys, where it then goes on as ever.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "tests/hosts/search/data_set.h"

namespace e2e {
namespace {

using searchtest::DataSet;

// The numbered topics, with ferritin in topics 2 and 6.
DataSet ferritinSet() {
  DataSet set = searchtest::numberedSet();
  set.topics[1][2] = "Ферритин сыворотки       30-400 мкг/л";
  set.topics[1][3] = "Ниже нормы ферритин при дефиците";
  set.topics[5][1] = "ЭДТА и ферритина";
  return set;
}

struct Fixture {
  Fixture() { ferritinSet().write(dir.path()); }
  TerminalOptions options(std::vector<std::string> arguments) const {
    TerminalOptions o;
    o.arguments = std::move(arguments);
    o.directory = dir.path();
    o.withData = false;
    return o;
  }
  runatest::TempDir dir{"runa-e2e-search"};
};

std::u32string trimmed(std::u32string row) {
  row.erase(row.find_last_not_of(U' ') + 1);
  return row;
}

int exitStatus(Terminal& t) {
  const auto status = t.waitExit();
  if (!status || !WIFEXITED(*status)) return -1;
  return WEXITSTATUS(*status);
}

const std::vector<std::string> kFerritinListing = {
    "2:3  Белки крови",
    "   3  Ферритин сыворотки       30-400 мкг/л",
    "2:4  Белки крови",
    "   4  Ниже нормы ферритин при дефиците",
    "6:2  Электролиты и металлы",
    "   2  ЭДТА и ферритина",
};

TEST(FindOption, ListsThePlacesWithTheWordsInReverseVideo) {
  const Fixture f;
  Terminal t(f.options({"--find", "ФЕРРИТИН"}));
  ASSERT_EQ(exitStatus(t), 0) << t.dump();
  for (std::size_t r = 0; r < kFerritinListing.size(); ++r)
    EXPECT_EQ(utf8(trimmed(t.row(static_cast<int>(r)))), kFerritinListing[r]) << t.dump();
  EXPECT_EQ(trimmed(t.row(static_cast<int>(kFerritinListing.size()))), U"");
  // The words found, whole, and nothing else.
  const struct {
    int row, from, to;  // the marked columns, from 0
  } marks[] = {{1, 6, 13}, {3, 17, 24}, {5, 13, 21}};
  for (const auto& m : marks)
    for (int k = 0; k < 40; ++k)
      EXPECT_EQ(t.cell(m.row, k).reverse, k >= m.from && k <= m.to) << "row " << m.row << " column " << k;
  EXPECT_TRUE(t.plainAttributes());
}

TEST(FindOption, NothingFoundIsStatusOneAndNoOutput) {
  const Fixture f;
  Terminal t(f.options({"--find", "ферритин", "калий"}));
  ASSERT_EQ(exitStatus(t), 1);
  for (int r = 0; r < t.rows(); ++r) EXPECT_EQ(trimmed(t.row(r)), U"") << t.dump();
}

TEST(FindOption, WithoutTheTextsSaysSoWithStatusTwo) {
  runatest::TempDir empty("runa-e2e-search");
  TerminalOptions o;
  o.arguments = {"--find", "ферритин"};
  o.directory = empty.path();
  o.withData = false;
  Terminal t(o);
  ASSERT_EQ(exitStatus(t), 2);
  EXPECT_TRUE(t.contains(U"runa: runabaza.dat: cannot be read: No such file or directory")) << t.dump();
}

std::string converted(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv");
  std::string out(text.size() * 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size(), outLeft = out.size();
  char* o = out.data();
  const std::size_t done = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("cannot convert");
  out.resize(out.size() - outLeft);
  return out;
}

// A terminal in KOI8-R: the words come in KOI8-R and the listing goes out
// in it, the marks as the terminal's reverse video.
TEST(FindOption, SpeaksTheLocalesEncoding) {
  const Fixture f;
  runatest::TempDir locales("runa-e2e-locale");
  const std::string make = "localedef -c -i ru_RU -f KOI8-R '" + (locales.path() / "ru_RU.KOI8-R").string() +
                           "' >/dev/null 2>&1";
  [[maybe_unused]] const int made = std::system(make.c_str());
  ASSERT_TRUE(std::filesystem::exists(locales.path() / "ru_RU.KOI8-R")) << "localedef (package locales) made no locale";
  TerminalOptions o = f.options({"--find", converted("ферритин", "KOI8-R", "UTF-8")});
  o.environment = {"LOCPATH=" + locales.path().string(), "LANG=ru_RU.KOI8-R"};
  o.keepOutput = true;
  Terminal t(o);
  ASSERT_EQ(exitStatus(t), 0);
  std::string expected;
  for (std::size_t r = 0; r < kFerritinListing.size(); ++r) {
    std::string line = kFerritinListing[r];
    for (const char* word : {"Ферритин", "ферритина", "ферритин "}) {
      const std::string w = word;
      const std::string bare = w.back() == ' ' ? w.substr(0, w.size() - 1) : w;
      if (r % 2 == 1 && line.find(w) != std::string::npos) {
        line.replace(line.find(w), bare.size(), "\x1b[7m" + bare + "\x1b[27m");
        break;
      }
    }
    expected += converted(line, "KOI8-R", "UTF-8") + "\r\n";
  }
  EXPECT_EQ(t.output(), expected);
}

// The window's 20 rows (rows 3..22 of the PC's screen from column 6), as
// UTF-8 with the blanks at their ends dropped.
std::vector<std::string> windowRows(const Terminal& t) {
  std::vector<std::string> rows;
  for (int r = 2; r <= 21; ++r) rows.push_back(utf8(trimmed(t.row(r).substr(5, 69))));
  return rows;
}

TEST(OpenOption, StartsAtThePlaceAndGoesOnFromThere) {
  const Fixture f;
  TerminalOptions o = f.options({"--open", "3:25"});
  o.keepOutput = true;
  Terminal t(o);
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  EXPECT_EQ(windowRows(t), searchtest::numberedWindow(3, 25)) << t.dump();
  // The screens on the way were never drawn: not the credits, not the menu.
  EXPECT_EQ(t.output().find("Авторы программы"), std::string::npos);
  EXPECT_EQ(t.output().find("СПРАВОЧНАЯ"), std::string::npos);
  // From there the person's keys: PgDn shows the last page, Esc the menu
  // with the bar on the topic.
  t.send("\x1b[6~");
  ASSERT_TRUE(t.waitUntil([&] { return windowRows(t) == searchtest::numberedWindow(3, 31); })) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 3; })) << t.dump();
}

TEST(OpenOption, TakesEachPlaceTheWindowCanShow) {
  const Fixture f;
  const struct {
    const char* place;
    int topic, top;
  } cases[] = {{"7:466", 7, 447}, {"12", 12, 1}, {"10:41", 10, 41}, {"1:5", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    Terminal t(f.options({"--open=" + std::string(c.place)}));
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    EXPECT_EQ(windowRows(t), searchtest::numberedWindow(c.topic, c.top)) << t.dump();
  }
}

TEST(OpenOption, APlaceThatIsNoneIsRefused) {
  const Fixture f;
  for (const char* bad : {"0", "16:1", "3:0", "3:", "x"}) {
    SCOPED_TRACE(bad);
    Terminal t(f.options({"--open", bad}));
    ASSERT_EQ(exitStatus(t), 2);
    EXPECT_TRUE(t.contains(U"runa: not a place: '" + fromUtf8(bad) + U"'")) << t.dump();
  }
}

}  // namespace
}  // namespace e2e
