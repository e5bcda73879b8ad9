// The search over a small set of topics of the test's own: what each query
// must find, in what order, what it must not find, and the words it marks.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "hosts/search/find.h"
#include "pc/cp866.h"
#include "tests/hosts/search/data_set.h"
#include "tests/support/menu_titles.h"

namespace {

using namespace searchtest;

// Topic 1 holds most cases; topic 2 more of them; topic 3 cannot be opened
// (its first line number is 0), topic 4 lies past the end of the lecture
// file; topic 5 breaks a word of parts after its hyphen.
DataSet fixture() {
  DataSet set;
  set.topics[0] = {
      "                         Гемограмма",                 // 1
      "",                                                   // 2
      "ФЕРРИТИН",                                           // 3
      "--------",                                           // 4
      "Ферритин сыворотки       30-400 мкг/л",              // 5
      "Снижение ферритина бывает при дефиците железа.",     // 6
      "Пробирка с K2-ЭДТА (сиреневая крышка), не K3.",      // 7  Latin K
      "С-пептид отражает секрецию инсулина.",               // 8  Cyrillic С
      "Онкомаркер CA 125 у женщин.",                        // 9  Latin C, A
      "Ёлочный тест и ещё один.",                           // 10
      "Вторичный гиперальдо-",                              // 11
      "  стеронизм бывает при стенозе.",                    // 12
      "Калий в норме, натрий",                              // 13
      "повышен при потере воды.",                           // 14
      "Железо сыворотки   10-30 мкмоль/л",                  // 15
  };
  set.topics[1] = {
      "                         Белки крови",                // 1
      "Уровень ферритина растет при воспалении.",           // 2
      "",                                                   // 3
      "ЭЛЕКТРОФОРЕЗ БЕЛКОВ",                                // 4
      "Электрофорез белков сыворотки делят на пять фракций.",  // 5
  };
  set.topics[2] = {"ферритин", "ферритин калий", "CA 125"};
  set.indexOverride[2] = "   0   3";
  set.indexOverride[3] = "90009002";
  set.topics[4] = {
      "                         Осадочные пробы",  // 1
      "Пробирка с K2-",                            // 2
      "ЭДТА или с цитратом.",                      // 3
  };
  for (int k = 6; k <= 15; ++k) set.topics[static_cast<std::size_t>(k - 1)] = {"Тема " + std::to_string(k)};
  return set;
}

class Find : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new runatest::TempDir("runa-search");
    fixture().write(dir_->path());
    index_ = new search::Index(search::Reference::load(dir_->path()));
  }
  static void TearDownTestSuite() {
    delete index_;
    delete dir_;
  }
  static const search::Index& index() { return *index_; }

 private:
  static runatest::TempDir* dir_;
  static search::Index* index_;
};

runatest::TempDir* Find::dir_ = nullptr;
search::Index* Find::index_ = nullptr;

// What was found, as "topic:line" in the order given.
std::vector<std::string> places(const search::Found& found) {
  std::vector<std::string> out;
  for (const auto& hit : found.hits) out.push_back(std::to_string(hit.topic) + ":" + std::to_string(hit.line));
  return out;
}

struct Case {
  const char* query;
  std::vector<std::string> found;  // everything, in order; empty: nothing
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.query; }

class Queries : public Find, public testing::WithParamInterface<Case> {};

TEST_P(Queries, FindWhatTheyMustAndNothingElse) {
  const Case& c = GetParam();
  const search::Found found = search::find(index(), c.query);
  EXPECT_EQ(places(found), c.found);
  EXPECT_EQ(found.total, c.found.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Queries,
    testing::Values(
        // A heading, then a table's first column, then the text; a topic
        // that cannot be opened (3) finds nothing.
        Case{"ферритин", {"1:3", "1:5", "1:6", "2:2"}},
        Case{"ФЕРРИТИНА", {"1:6", "2:2"}},
        Case{"Ферритин", {"1:3", "1:5", "1:6", "2:2"}},
        // Word beginnings only.
        Case{"ритин", {}},
        Case{"желез", {"1:15", "1:6"}},
        Case{"железо", {"1:15"}},
        // Latin and Cyrillic look-alikes, either way round; a word of parts
        // found whole, even when the line breaks after its hyphen (5:2).
        Case{"K2-ЭДТА", {"1:7", "5:2"}},
        Case{"К2-ЭДТА", {"1:7", "5:2"}},
        Case{"k2-эдта", {"1:7", "5:2"}},
        Case{"эдта", {"1:7", "5:3"}},
        Case{"к3", {"1:7"}},
        Case{"к4", {}},
        Case{"С-пептид", {"1:8"}},
        Case{"C-пептид", {"1:8"}},
        Case{"с-пептидом", {}},
        Case{"CA 125", {"1:9"}},
        Case{"СА 125", {"1:9"}},
        Case{"са125", {}},
        // е and ё alike.
        Case{"елочный", {"1:10"}},
        Case{"ЁЛОЧНЫЙ", {"1:10"}},
        Case{"ещё", {"1:10"}},
        Case{"еще", {"1:10"}},
        // A word that a hyphen breaks at the end of a line, found whole;
        // its first piece is a word beginning too, its second a word.
        Case{"гиперальдостеронизм", {"1:11"}},
        Case{"гиперальдостер", {"1:11"}},
        Case{"гиперальдо-стеронизм", {"1:11"}},
        Case{"стеронизм", {"1:12"}},
        Case{"альдостеронизм", {}},
        // Several words: all of them, in one line or a line and the next.
        Case{"калий натрий", {"1:13"}},
        Case{"калий повышен", {"1:13"}},
        Case{"повышен калий", {"1:13"}},
        Case{"стенозе калий", {"1:12"}},
        Case{"вторичный калий", {}},
        Case{"железо норме", {}},
        Case{"калий кальций", {}},
        // A heading in capitals without a rule under it.
        Case{"электрофорез белков", {"2:4", "2:5"}},
        // Words of nothing.
        Case{"", {}},
        Case{" - , . ", {}},
        Case{"«»", {}}));

TEST_F(Find, EachHitNamesItsTopicByTheMenusTitle) {
  const search::Found found = search::find(index(), "ферритина");
  ASSERT_EQ(found.hits.size(), 2u);
  EXPECT_EQ(found.hits[0].title, runatest::kMenuTitles[0]);
  EXPECT_EQ(found.hits[1].title, runatest::kMenuTitles[1]);
}

struct Marked {
  int line;
  std::string text;  // UTF-8, the marked words in [ ]
};

// The hit's lines with its marks put in as [ ], trailing blanks dropped.
std::vector<Marked> marked(const search::Hit& hit) {
  std::vector<Marked> out;
  for (std::size_t i = 0; i < hit.lines.size(); ++i) {
    std::string line(hit.lines[i].text);
    for (auto m = hit.marks.rbegin(); m != hit.marks.rend(); ++m) {
      if (m->line != i) continue;
      line.insert(static_cast<std::size_t>(m->end), "]");
      line.insert(static_cast<std::size_t>(m->start), "[");
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back({hit.lines[i].number, platform::cp866::toUtf8(line)});
  }
  return out;
}

bool operator==(const Marked& a, const Marked& b) { return a.line == b.line && a.text == b.text; }
void PrintTo(const Marked& m, std::ostream* os) { *os << m.line << " " << m.text; }

TEST_F(Find, TheWordsFoundAreMarkedWhole) {
  const struct {
    const char* query;
    std::vector<Marked> first;  // the first hit's lines
  } cases[] = {
      {"ферритин", {{3, "[ФЕРРИТИН]"}}},
      {"ферр сыв", {{5, "[Ферритин] [сыворотки]       30-400 мкг/л"}}},
      {"ФЕРРИТИНА", {{6, "Снижение [ферритина] бывает при дефиците железа."}}},
      {"K2-ЭДТА", {{7, "Пробирка с [K2-ЭДТА] (сиреневая крышка), не K3."}}},
      {"гиперальдостеронизм", {{11, "Вторичный [гиперальдо]-"}, {12, "  [стеронизм] бывает при стенозе."}}},
      {"калий повышен", {{13, "[Калий] в норме, натрий"}, {14, "[повышен] при потере воды."}}},
      {"ёлочный тест ёлочный", {{10, "[Ёлочный] [тест] и ещё один."}}},
      {"пептид с", {{8, "[С]-[пептид] отражает [секрецию] инсулина."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const search::Found found = search::find(index(), c.query);
    ASSERT_FALSE(found.hits.empty());
    EXPECT_EQ(marked(found.hits[0]), c.first);
  }
  // A word of parts broken after its hyphen: both pieces, on their lines.
  const search::Found broken = search::find(index(), "K2-ЭДТА");
  ASSERT_EQ(broken.hits.size(), 2u);
  EXPECT_EQ(marked(broken.hits[1]), (std::vector<Marked>{{2, "Пробирка с [K2]-"}, {3, "[ЭДТА] или с цитратом."}}));
}

TEST_F(Find, ALimitKeepsTheBestAndCountsTheRest) {
  const search::Found found = search::find(index(), "ферритин", 2);
  EXPECT_EQ(places(found), (std::vector<std::string>{"1:3", "1:5"}));
  EXPECT_EQ(found.total, 4u);
}

// A query in decomposed form (и and a combining breve) is the letter й.
TEST_F(Find, DecomposedLettersAreTheComposedOnes) {
  EXPECT_EQ(places(search::find(index(), "Калии\u0306")), (std::vector<std::string>{"1:13"}));
  EXPECT_EQ(places(search::find(index(), "Е\u0308лочныи\u0306")), (std::vector<std::string>{"1:10"}));
}

TEST(Reference, MissingFilesAreNamedAndReadAsEmpty) {
  runatest::TempDir dir("runa-search");
  const search::Reference ref = search::Reference::load(dir.path());
  ASSERT_EQ(ref.unread().size(), 3u);
  EXPECT_EQ(ref.unread()[0].path, (dir.path() / "runabaza.dat").string());
  EXPECT_EQ(ref.unread()[0].error, ENOENT);
  for (const auto& topic : ref.topics()) {
    EXPECT_FALSE(topic.opens);
    EXPECT_TRUE(topic.lines.empty());
  }
  EXPECT_TRUE(search::find(search::Index(ref), "ферритин").hits.empty());
}

}  // namespace
