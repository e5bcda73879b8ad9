// The program taken to a place by its own keys, on the headless host, from
// every screen a person may be on when they ask for it: the opening
// picture, the credits, the menu, another topic, the same topic further on,
// either help text, the closing picture.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "hosts/headless/headless_host.h"
#include "hosts/search/guided_host.h"
#include "pc/keyboard.h"
#include "tests/hosts/search/data_set.h"

namespace {

using namespace searchtest;
using platform::charKey;
using platform::extendedKey;
using platform::functionKey;
using platform::KeyEvent;
namespace scan = platform::scan;

const KeyEvent kSpace = charKey(' '), kEnter = charKey(13), kEsc = charKey(27);
const KeyEvent kDown = extendedKey(scan::kDown), kEnd = extendedKey(scan::kEnd), kPgDn = extendedKey(scan::kPgDn);
const KeyEvent kF1 = functionKey(1);

// The viewer's 20 rows (rows 3..22 from column 6), trailing blanks dropped.
std::vector<std::string> windowRows(const platform::DisplayMemory& m) {
  std::vector<std::string> rows;
  for (int r = 3; r <= 22; ++r) {
    std::string row;
    for (int k = 6; k <= 74; ++k) row += static_cast<char>(m.character(r, k));
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(platform::cp866::toUtf8(row));
  }
  return rows;
}

struct Outcome {
  std::optional<search::Place> place;
  bool arrived = false, endsRun = false;
};

// The program run with a scripted start (keys pressed one at each wait for
// a key, as a person would), the route asked for once the script is
// spent; the run stops at the first wait after the route, where the script
// has nothing more.
struct GuidedRun {
  explicit GuidedRun(std::vector<KeyEvent> script, search::Place place,
                     std::filesystem::path routeData = {}) {
    numberedSet().write(dir.path());
    for (const auto& key : script) host.keyOnWait(key);
    bool asked = false;
    search::GuidedHost::Options options;
    options.wanted = [this, place, &asked]() -> std::optional<search::Place> {
      if (asked || host.keysLeft() > 0) return std::nullopt;
      asked = true;
      presentsBefore = host.presents;
      tonesBefore = tones();
      return place;
    };
    options.ended = [this](const search::Place& p, bool arrived, bool endsRun) {
      outcome = {p, arrived, endsRun};
      presentsAtEnd = host.presents;
      tonesAtEnd = tones();
    };
    search::GuidedHost guided(host, routeData.empty() ? dir.path() : routeData, options);
    try {
      status = runa::run(guided, dir.path());
    } catch (const platform::Starved&) {
      starved = true;
    }
  }

  int tones() const {
    int n = 0;
    for (const auto& s : host.sounds) n += s.beep ? 0 : 1;
    return n;
  }
  std::vector<std::string> window() const { return windowRows(*host.shown); }

  runatest::TempDir dir{"runa-route"};
  platform::HeadlessHost host;
  Outcome outcome;
  std::optional<int> status;
  bool starved = false;
  int presentsBefore = -1, presentsAtEnd = -1, tonesBefore = -1, tonesAtEnd = -1;
};

// To the menu, as a person gets there: a key for the opening picture's
// last wait, one for the credits.
std::vector<KeyEvent> toMenu(std::vector<KeyEvent> then = {}) {
  std::vector<KeyEvent> keys = {kSpace, kSpace};
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

std::vector<KeyEvent> times(int n, KeyEvent key) { return std::vector<KeyEvent>(static_cast<std::size_t>(n), key); }

std::vector<KeyEvent> concat(std::initializer_list<std::vector<KeyEvent>> parts) {
  std::vector<KeyEvent> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Case {
  const char* from;
  std::vector<KeyEvent> script;
  search::Place place;
  int top;  // the line the window shows first
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.from; }

class FromEveryScreen : public testing::TestWithParam<Case> {};

TEST_P(FromEveryScreen, TheWindowShowsTheLineAtTheTop) {
  const Case& c = GetParam();
  const GuidedRun run(c.script, c.place);
  ASSERT_TRUE(run.starved) << "the run ended with status " << run.status.value_or(-1);
  ASSERT_TRUE(run.outcome.place);
  EXPECT_TRUE(run.outcome.arrived);
  EXPECT_FALSE(run.outcome.endsRun);
  EXPECT_EQ(run.window(), numberedWindow(c.place.topic, c.top));
  // On the way nothing was shown and nothing sounded; the place was shown
  // once the route had arrived.
  EXPECT_EQ(run.presentsAtEnd, run.presentsBefore + 1);
  EXPECT_EQ(run.tonesAtEnd, run.tonesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FromEveryScreen,
    testing::Values(
        Case{"the opening picture", {}, {3, 25}, 25},
        Case{"the opening picture, a line too near the end", {}, {3, 45}, 31},
        Case{"the opening picture, far into a long topic", {}, {7, 300}, 300},
        Case{"the opening picture, the last line", {}, {7, 466}, 447},
        Case{"the opening picture, a topic shorter than the window", {}, {1, 4}, 1},
        Case{"the credits", {kSpace}, {2, 11}, 11},
        Case{"the menu", toMenu(), {3, 1}, 1},
        Case{"the menu, the bar lower down", toMenu(times(12, kDown)), {3, 2}, 2},
        Case{"the menu, the bar on the way out", toMenu({kEnd}), {15, 21}, 21},
        Case{"another topic", toMenu({kDown, kDown, kEnter, kPgDn}), {2, 3}, 3},
        Case{"the same topic further on", toMenu({kDown, kDown, kEnter, kEnd}), {3, 10}, 10},
        Case{"the same topic, a line below", toMenu({kDown, kDown, kEnter}), {3, 21}, 21},
        Case{"the topic's help", toMenu({concat({times(9, kDown), {kEnter, kPgDn, kF1}})}), {10, 15}, 15},
        Case{"the menu's help", toMenu({kF1, kPgDn}), {1, 1}, 1}));

TEST(Route, ATopicOfNoLinesIsOpenedAndThatIsAll) {
  const GuidedRun run(toMenu(), {5, 1});
  ASSERT_TRUE(run.starved);
  EXPECT_TRUE(run.outcome.arrived);
  EXPECT_EQ(run.window(), std::vector<std::string>(20, ""));
}

// Asked for while the closing picture stands: the key that ends it, and the
// place left for the next run.
TEST(Route, TheClosingPictureEndsTheRun) {
  const GuidedRun run(toMenu({kEsc}), {3, 1});
  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(run.outcome.place);
  EXPECT_FALSE(run.outcome.arrived);
  EXPECT_TRUE(run.outcome.endsRun);
}

// Texts that are not the program's (the route reads other files): the
// topic never looks like the place, and the route gives up in the menu
// instead of pressing keys for ever.
TEST(Route, ARouteThatCannotArriveGivesUp) {
  runatest::TempDir other("runa-route");
  DataSet different = numberedSet();
  for (auto& lines : different.topics)
    for (auto& line : lines) line += " (иначе)";
  different.write(other.path());
  const GuidedRun run(toMenu(), {4, 1}, other.path());
  ASSERT_TRUE(run.starved);
  ASSERT_TRUE(run.outcome.place);
  EXPECT_FALSE(run.outcome.arrived);
  EXPECT_EQ(static_cast<char>(run.host.shown->character(7, 24)), platform::cp866::fromUtf8("Г").value()[0]);
}

// A host whose data files come only when the program first opens one, as
// a page's do when they arrive while the program runs.
class LateFiles : public platform::HeadlessHost, public platform::FileKeeper {
 public:
  explicit LateFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}
  platform::FileKeeper* fileKeeper() override { return this; }
  int opening(const std::filesystem::path&, bool) override {
    if (!written_) numberedSet().write(dir_);
    written_ = true;
    return 0;
  }
  int closedAppended(const std::filesystem::path&) override { return 0; }

 private:
  std::filesystem::path dir_;
  bool written_ = false;
};

TEST(Route, TextsThatComeWhileTheProgramRunsAreReadWhenItOpensTheTopic) {
  runatest::TempDir dir("runa-route");
  LateFiles host(dir.path());
  std::optional<bool> arrived;
  search::GuidedHost::Options options;
  options.ended = [&](const search::Place&, bool a, bool) { arrived = a; };
  search::GuidedHost guided(host, dir.path(), options);
  guided.go({3, 25});
  EXPECT_THROW(runa::run(guided, dir.path()), platform::Starved);
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(*arrived);
  EXPECT_EQ(windowRows(*host.shown), numberedWindow(3, 25));
}

TEST(Place, IsATopicAndALine) {
  using search::parsePlace;
  EXPECT_EQ(parsePlace("3"), (search::Place{3, 1}));
  EXPECT_EQ(parsePlace("3:120"), (search::Place{3, 120}));
  EXPECT_EQ(parsePlace("15:1"), (search::Place{15, 1}));
  for (const char* bad : {"", "0", "16", "3:", "3:0", ":5", "3:x", "x", "3:12:1", "-1", "3:-4", " 3", "3:99999999"})
    EXPECT_FALSE(parsePlace(bad)) << bad;
  EXPECT_EQ(search::placeText({6, 28}), "6:28");
}

}  // namespace
