// What the page gets of a search: the places as JSON, each line as the
// screen shows it (a control byte as its picture, the blanks at the end
// dropped) with the words found as character ranges.
#include <gtest/gtest.h>

#include "hosts/search/find.h"
#include "hosts/web/found_json.h"
#include "tests/hosts/search/data_set.h"

namespace {

TEST(FoundJson, PlacesWithTheirTitlesLinesAndMarks) {
  searchtest::DataSet set;
  set.topics[1] = {"Белки крови", "Ферритин \"сыворотки\"", "  и ещё ферритина \x18"};
  runatest::TempDir dir("runa-found-json");
  set.write(dir.path());
  const search::Index index(search::Reference::load(dir.path()));
  EXPECT_EQ(platform::web::foundJson(search::find(index, "ферритин", 1)),
            "{\"total\":2,\"hits\":[{\"topic\":2,\"title\":\"Белки крови\",\"line\":2,\"lines\":["
            "{\"number\":2,\"text\":\"Ферритин \\\"сыворотки\\\"\",\"marks\":[[0,8]]}]}]}");
  EXPECT_EQ(platform::web::foundJson(search::find(index, "ферритина")),
            "{\"total\":1,\"hits\":[{\"topic\":2,\"title\":\"Белки крови\",\"line\":3,\"lines\":["
            "{\"number\":3,\"text\":\"  и ещё ферритина ↑\",\"marks\":[[8,17]]}]}]}");
  EXPECT_EQ(platform::web::foundJson(search::find(index, "калий")), "{\"total\":0,\"hits\":[]}");
}

}  // namespace
