// runadata find: the search over a set of data files built from sources,
// its listing as a file or a pipe takes it (the words found in [ ]), and
// its exit status.
#include <gtest/gtest.h>

#include "tests/tools/harness.h"

namespace runadata_test {
namespace {

fs::path builtSet(const TempDir& dir) {
  SourceTree tree = smallSet();
  tree.topics[1] = {"                   Белки крови", "", "Ферритин    30-400 мкг/л",
                    "Ниже нормы ферритин при дефиците железа; K3-",
                    "ЭДТА занижает кальций."};
  tree.topics[5] = {"Электролиты", "ферритина"};
  tree.write(dir / "src");
  const Result run = runadata({"build", (dir / "src").string(), (dir / "set").string()});
  if (run.status != 0) throw std::runtime_error(run.err);
  return dir / "set";
}

TEST(Find, ListsEachPlaceWithItsTitleLinesAndMarks) {
  TempDir dir;
  const fs::path set = builtSet(dir);
  const Result run = runadata({"find", set.string(), "ферритин"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "2:3  Белки крови\n"
            "   3  [Ферритин]    30-400 мкг/л\n"
            "2:4  Белки крови\n"
            "   4  Ниже нормы [ферритин] при дефиците железа; K3-\n"
            "6:2  Электролиты и металлы\n"
            "   2  [ферритина]\n");
  EXPECT_EQ(run.err, "");
}

TEST(Find, TheWordsAreTheQueryAndPlacesSpanTwoLines) {
  TempDir dir;
  const fs::path set = builtSet(dir);
  const Result run = runadata({"find", set.string(), "железа", "K3-ЭДТА"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "2:4  Белки крови\n"
            "   4  Ниже нормы ферритин при дефиците [железа]; [K3]-\n"
            "   5  [ЭДТА] занижает кальций.\n");
}

TEST(Find, NothingFoundIsStatusOne) {
  TempDir dir;
  const fs::path set = builtSet(dir);
  const Result run = runadata({"find", set.string(), "ферритин", "натрий"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(Find, TroubleIsStatusTwo) {
  TempDir dir;
  const fs::path set = builtSet(dir);
  fs::remove(set / "runalect.dat");
  const struct {
    std::vector<std::string> args;
    std::string err;  // what standard error begins with
  } cases[] = {
      {{"find", set.string(), "ферритин"}, "runadata: " + (set / "runalect.dat").string() + ": cannot be read"},
      {{"find", set.string(), " ,- "}, "runadata: nothing to find in ' ,- '"},
      {{"find", set.string()}, "runadata: find: missing operand\nusage: runadata find <dir> <words>..."},
      {{"find", set.string(), "-ферритин"}, "runadata: unrecognized option '-ферритин'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Result run = runadata(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
  }
}

}  // namespace
}  // namespace runadata_test
