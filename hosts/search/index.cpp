#include "hosts/search/index.h"

#include <algorithm>

#include "hosts/search/fold.h"

namespace search {
namespace {

using runa::kLineField;

// What reads as empty space between words: a blank, the no-break space,
// a zero byte and the control codes a line should not hold.
bool isBlank(std::uint8_t byte) { return byte <= 0x20 || byte == 0xFF; }

std::uint8_t at(std::string_view line, std::size_t i) { return static_cast<std::uint8_t>(line[i]); }

std::size_t firstNonBlank(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(at(line, i))) ++i;
  return i;
}

bool isBlankLine(std::string_view line) { return firstNonBlank(line) == line.size(); }

// The text of a line without the blanks around it: [first, end).
std::pair<std::size_t, std::size_t> extent(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && isBlank(at(line, end - 1))) --end;
  return {std::min(firstNonBlank(line), end), end};
}

// A rule under a heading: dashes or rule glyphs and nothing else, under
// the heading's text and about as long (a table's rules run the width of
// the table instead).
bool underlines(std::string_view rule, std::string_view heading) {
  const auto [from, to] = extent(rule);
  if (to - from < 3) return false;
  for (std::size_t i = from; i < to; ++i) {
    const auto byte = at(rule, i);
    if (byte != '-' && byte != '=' && byte != 0xC4 && byte != 0xCD) return false;  // ─ ═
  }
  const auto [textFrom, textTo] = extent(heading);
  const auto near = [](std::size_t a, std::size_t b) { return (a > b ? a - b : b - a) <= 2; };
  return near(from, textFrom) && near(to, textTo);
}

// Where the first cell of a table row ends: text from the start of the
// line, then two blanks or more, then more text. 0 for any other line.
std::size_t tableGap(std::string_view line) {
  const std::size_t first = firstNonBlank(line);
  if (first > 2 || first == line.size()) return 0;
  for (std::size_t i = first; i + 2 < line.size(); ++i) {
    if (isBlank(at(line, i)) && isBlank(at(line, i + 1))) {
      std::size_t next = i;
      while (next < line.size() && isBlank(at(line, next))) ++next;
      return next < line.size() ? i : 0;
    }
  }
  return 0;
}

// A line in capitals alone (ОБЩИЙ БЕЛОК) that is no row of a table.
bool isCapitalLine(std::string_view line) {
  int capitals = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = at(line, i);
    if (!isLetter(byte)) continue;
    if (!isCapital(byte)) return false;
    ++capitals;
  }
  return capitals >= 4 && tableGap(line) == 0;
}

}  // namespace

Index::Index(Reference reference) : reference_(std::move(reference)) {
  for (const Topic& topic : reference_.topics()) addTopic(topic);
  for (std::size_t w = 0; w < words_.size(); ++w)
    wordsFrom_[static_cast<std::uint8_t>(folded(words_[w])[0])].push_back(static_cast<std::uint32_t>(w));
}

std::string_view Index::text(std::uint32_t line) const {
  const Line& l = lines_[line];
  return reference_.topic(l.topic).lines[static_cast<std::size_t>(l.number - 1)];
}

std::string_view Index::folded(std::uint32_t line) const {
  return std::string_view(folded_).substr(static_cast<std::size_t>(line) * kLineField, kLineField);
}

Role Index::role(const Word& word) const {
  const Line& line = lines_[word.line];
  if (line.heading) return Role::Heading;
  if (word.start < line.firstColumnEnd) return Role::FirstColumn;
  return Role::Text;
}

void Index::addTopic(const Topic& topic) {
  const std::size_t firstWord = words_.size();
  bool titleSeen = false;
  for (std::size_t i = 0; i < topic.lines.size(); ++i) {
    const std::string_view text = topic.lines[i];
    Line line{topic.number, static_cast<int>(i + 1)};
    const bool underlined =
        i + 1 < topic.lines.size() && underlines(topic.lines[i + 1], text) && tableGap(text) == 0;
    line.heading = !isBlankLine(text) && (!titleSeen || underlined || isCapitalLine(text));
    titleSeen = titleSeen || !isBlankLine(text);
    if (!line.heading) line.firstColumnEnd = static_cast<std::uint8_t>(tableGap(text));
    const auto index = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back(line);

    for (std::size_t k = 0; k < text.size(); ++k) folded_ += static_cast<char>(fold(at(text, k)));
    for (std::size_t k = 0; k < text.size();) {
      if (!inWord(at(text, k))) {
        ++k;
        continue;
      }
      const std::size_t start = k;
      while (k < text.size() && inWord(at(text, k))) ++k;
      words_.push_back({index, static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(k), false, -1});
    }
  }

  // Which words run on into the next, and the words a hyphen breaks.
  for (std::size_t w = firstWord; w + 1 < words_.size(); ++w) {
    Word& word = words_[w];
    const Word& next = words_[w + 1];
    const std::string_view line = text(word.line);
    if (next.line == word.line) {
      word.glued = std::none_of(line.begin() + word.end, line.begin() + next.start,
                                [](char ch) { return isBlank(static_cast<std::uint8_t>(ch)); });
      continue;
    }
    if (next.line != word.line + 1) continue;
    const std::string_view rest = line.substr(word.end);
    const std::string_view following = text(next.line);
    const bool hyphenEnds = !rest.empty() && rest[0] == '-' && isBlankLine(rest.substr(1));
    if (!hyphenEnds || firstNonBlank(following) != next.start) continue;
    word.glued = true;
    if (isLetter(at(line, word.end - 1u)) && isLetter(at(following, next.start))) {
      word.joined = static_cast<std::int32_t>(joined_.size());
      joined_.push_back({std::string(folded(word)) + std::string(folded(next))});
    }
  }
}

}  // namespace search
