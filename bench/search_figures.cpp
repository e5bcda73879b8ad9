// The search over the shipped texts: building its index, and one query
// over all fifteen topics, for words as a reader types them (each
// beginning of a word in turn), whole words, several words and one letter,
// which finds the most.
#include <chrono>
#include <string>
#include <vector>

#include "figures.h"
#include "hosts/search/find.h"
#include "pc/cp866.h"

namespace bench {
namespace {

double wallClock() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Seconds per call: the median of batches of a twentieth of a second.
template <typename F>
double perCall(F&& call) {
  std::vector<double> batches;
  for (int batch = 0; batch < 7; ++batch) {
    const double start = wallClock();
    int calls = 0;
    do {
      call();
      ++calls;
    } while (wallClock() - start < 0.05);
    batches.push_back((wallClock() - start) / calls);
  }
  return median(batches);
}

std::vector<std::string> queries() {
  std::vector<std::string> typed;
  const std::u32string word = U"ферритин";
  std::string prefix;
  for (const char32_t ch : word) {
    platform::cp866::appendUtf8(prefix, ch);
    typed.push_back(prefix);
  }
  for (const char* q : {"калий повышен", "K2-ЭДТА", "С-пептид", "CA 125", "гиперальдостеронизм", "4T",
                        "порядок взятия пробирок", "норма", "с", "а"})
    typed.emplace_back(q);
  return typed;
}

}  // namespace

SearchFigures measureSearch(const std::filesystem::path& data) {
  SearchFigures figures;
  figures.indexSeconds = perCall([&] { const search::Index index(search::Reference::load(data)); });
  const search::Index index(search::Reference::load(data));
  for (const auto& query : queries()) {
    SearchFigures::Query q;
    q.text = query;
    q.found = search::find(index, query).total;
    q.seconds = perCall([&] { return search::find(index, query).total; });
    q.firstFifty = perCall([&] { return search::find(index, query, SearchFigures::kFirst).total; });
    figures.queries.push_back(q);
  }
  return figures;
}

double SearchFigures::medianSeconds() const {
  std::vector<double> all;
  for (const auto& q : queries) all.push_back(q.seconds);
  return median(all);
}

const SearchFigures::Query* SearchFigures::slowest() const {
  const Query* worst = nullptr;
  for (const auto& q : queries)
    if (!worst || q.seconds > worst->seconds) worst = &q;
  return worst;
}

}  // namespace bench
