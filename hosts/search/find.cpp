#include "hosts/search/find.h"

#include <algorithm>
#include <cstdint>

#include "hosts/search/query.h"

namespace search {
namespace {

constexpr std::size_t kMostWords = 64;

// One place where a query word stands: columns [start, end) of a line and,
// for a word that runs on into the next line, [nextStart, nextEnd) there.
struct Occurrence {
  std::uint32_t line = 0;
  std::uint8_t start = 0, end = 0;
  std::uint8_t nextStart = 0, nextEnd = 0;
  bool whole = false;  // the word itself, not only its beginning
  Role role = Role::Text;
  bool runsOn() const { return nextEnd > 0; }
};

// Every place of a word of one part: a word of the text that begins with
// it, or a word broken by a hyphen that does, taken whole; in reading order.
std::vector<Occurrence> singlePart(const Index& index, std::string_view part) {
  std::vector<Occurrence> found;
  const auto& words = index.words();
  const auto begins = [&](std::string_view text) {
    return text.size() >= part.size() && text.compare(0, part.size(), part) == 0;
  };
  for (const std::uint32_t w : index.wordsFrom(static_cast<std::uint8_t>(part[0]))) {
    const auto& word = words[w];
    const std::string_view text = index.folded(word);
    if (begins(text)) {
      found.push_back({word.line, word.start, word.end, 0, 0, text.size() == part.size(), index.role(word)});
    } else if (word.joined >= 0 && part.size() > text.size()) {
      // A part longer than the first piece may go on into the second.
      const std::string_view whole = index.joined()[static_cast<std::size_t>(word.joined)].folded;
      const auto& second = words[w + 1];
      if (begins(whole))
        found.push_back({word.line, word.start, word.end, second.start, second.end, whole.size() == part.size(),
                         index.role(word)});
    }
  }
  return found;
}

// Every place of a word of several parts: words of the text one after
// another with only punctuation between them, the last only beginning with
// its part, over two lines at most.
std::vector<Occurrence> severalParts(const Index& index, const std::vector<std::string>& parts) {
  std::vector<Occurrence> found;
  const auto& words = index.words();
  const std::size_t last = parts.size() - 1;
  for (const std::size_t i : index.wordsFrom(static_cast<std::uint8_t>(parts[0][0]))) {
    if (i + last >= words.size()) break;
    bool fits = true;
    for (std::size_t j = 0; j <= last && fits; ++j) {
      const auto& word = words[i + j];
      const std::string_view text = index.folded(word);
      if (j < last)
        fits = word.glued && text == parts[j];
      else
        fits = text.size() >= parts[j].size() && text.compare(0, parts[j].size(), parts[j]) == 0;
    }
    if (!fits) continue;
    const auto& first = words[i];
    const auto& end = words[i + last];
    if (end.line > first.line + 1) continue;
    Occurrence o{first.line, first.start, first.end, 0, 0,
                 index.folded(end).size() == parts[last].size(), index.role(first)};
    for (std::size_t j = i; j <= i + last; ++j) {
      if (words[j].line == first.line) {
        o.end = words[j].end;
      } else {
        if (o.nextEnd == 0) o.nextStart = words[j].start;
        o.nextEnd = words[j].end;
      }
    }
    found.push_back(o);
  }
  return found;
}

// A place found: line `line` alone, or it and the next.
struct FoundLines {
  std::uint32_t line = 0;
  bool pair = false;
  Role role = Role::Text;
  std::size_t whole = 0;  // how many words stand there whole
  std::uint32_t last() const { return line + (pair ? 1 : 0); }
};

using Words = std::vector<std::vector<Occurrence>>;

// Where each word's occurrences from the line before a place on begin,
// one index a word: the places come in the order of their lines, so one
// pass over the occurrences finds them all.
class Cursors {
 public:
  Cursors(const Words& words, const std::vector<FoundLines>& places) : stride_(words.size()) {
    starts_.resize(places.size() * stride_);
    std::vector<std::size_t> at(stride_, 0);
    for (std::size_t p = 0; p < places.size(); ++p) {
      const std::uint32_t from = places[p].line > 0 ? places[p].line - 1 : 0;
      for (std::size_t w = 0; w < stride_; ++w) {
        while (at[w] < words[w].size() && words[w][at[w]].line < from) ++at[w];
        starts_[p * stride_ + w] = at[w];
      }
    }
  }
  std::size_t start(std::size_t place, std::size_t word) const { return starts_[place * stride_ + word]; }

 private:
  std::size_t stride_;
  std::vector<std::size_t> starts_;
};

void rank(FoundLines& place, std::size_t p, const Words& words, const Cursors& cursors) {
  for (std::size_t w = 0; w < words.size(); ++w) {
    bool whole = false;
    for (std::size_t k = cursors.start(p, w); k < words[w].size() && words[w][k].line <= place.last(); ++k) {
      const Occurrence& o = words[w][k];
      if (o.line < place.line) continue;
      place.role = std::min(place.role, o.role);
      whole = whole || o.whole;
    }
    place.whole += whole ? 1 : 0;
  }
}

Hit hitAt(const Index& index, const FoundLines& place, std::size_t p, const Words& words, const Cursors& cursors) {
  const auto& lines = index.lines();
  const auto& line = lines[place.line];
  Hit hit;
  hit.topic = line.topic;
  hit.title = index.reference().topic(line.topic).title;
  hit.line = line.number;
  hit.role = place.role;
  // A word found on the last line that runs on brings its next line.
  std::uint32_t last = place.last();
  for (std::size_t w = 0; w < words.size(); ++w)
    for (std::size_t k = cursors.start(p, w); k < words[w].size() && words[w][k].line <= place.last(); ++k)
      if (words[w][k].line == place.last() && words[w][k].runsOn()) last = place.last() + 1;
  hit.lines.reserve(last - place.line + 1);
  for (std::uint32_t l = place.line; l <= last; ++l) hit.lines.push_back({lines[l].number, index.text(l)});

  for (std::size_t w = 0; w < words.size(); ++w) {
    for (std::size_t k = cursors.start(p, w); k < words[w].size() && words[w][k].line <= last; ++k) {
      const Occurrence& o = words[w][k];
      if (o.line >= place.line) hit.marks.push_back({o.line - place.line, o.start, o.end});
      if (o.runsOn() && o.line + 1 >= place.line && o.line + 1 <= last)
        hit.marks.push_back({o.line + 1 - place.line, o.nextStart, o.nextEnd});
    }
  }
  // Marks in reading order, overlapping ones (two words of the query found
  // in one word of the text) as one.
  std::sort(hit.marks.begin(), hit.marks.end(), [](const Mark& a, const Mark& b) {
    return a.line != b.line ? a.line < b.line : a.start < b.start;
  });
  std::size_t kept = 0;
  for (const Mark& m : hit.marks) {
    if (kept > 0 && hit.marks[kept - 1].line == m.line && m.start <= hit.marks[kept - 1].end)
      hit.marks[kept - 1].end = std::max(hit.marks[kept - 1].end, m.end);
    else
      hit.marks[kept++] = m;
  }
  hit.marks.resize(kept);
  return hit;
}

}  // namespace

Found find(const Index& index, std::string_view query, std::size_t limit) {
  const std::vector<QueryWord> parsed = parseQuery(query);
  Found found;
  if (parsed.empty() || parsed.size() > kMostWords) return found;

  std::vector<std::vector<Occurrence>> words;
  words.reserve(parsed.size());
  for (const auto& word : parsed)
    words.push_back(word.parts.size() == 1 ? singlePart(index, word.parts[0]) : severalParts(index, word.parts));

  // Which words each line holds, one bit a word.
  const auto& lines = index.lines();
  const std::uint64_t all = parsed.size() == kMostWords ? ~std::uint64_t{0}
                                                             : (std::uint64_t{1} << parsed.size()) - 1;
  std::vector<std::uint64_t> held(lines.size(), 0);
  std::vector<std::uint32_t> touched;
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (words[w].empty()) return found;
    for (const auto& o : words[w]) {
      if (held[o.line] == 0) touched.push_back(o.line);
      held[o.line] |= std::uint64_t{1} << w;
    }
  }
  std::sort(touched.begin(), touched.end());

  std::vector<FoundLines> places;
  for (const std::uint32_t l : touched) {
    if (held[l] == all) {
      places.push_back({l, false});
      continue;
    }
    // Two lines only where neither holds every word by itself.
    const std::uint32_t next = l + 1;
    if (next < lines.size() && lines[next].topic == lines[l].topic && held[next] != all &&
        (held[l] | held[next]) == all)
      places.push_back({l, true});
  }
  const Cursors cursors(words, places);
  for (std::size_t p = 0; p < places.size(); ++p) rank(places[p], p, words, cursors);
  // The order, as one number a place: its role, then the words it holds
  // whole (more first), then one line before two, then where it stands.
  std::vector<std::uint64_t> order(places.size());
  for (std::size_t p = 0; p < order.size(); ++p) {
    const FoundLines& place = places[p];
    order[p] = std::uint64_t{static_cast<std::uint8_t>(place.role)} << 56 | std::uint64_t{kMostWords - place.whole} << 48 |
               std::uint64_t{place.pair ? 1u : 0u} << 40 | p;
  }
  std::sort(order.begin(), order.end());
  const auto placeOf = [&](std::uint64_t key) { return static_cast<std::size_t>(key & 0xFFFFFFFFFFull); };

  found.total = places.size();
  const std::size_t shown = std::min(limit, places.size());
  found.hits.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    const std::size_t p = placeOf(order[i]);
    found.hits.push_back(hitAt(index, places[p], p, words, cursors));
  }
  return found;
}

}  // namespace search
