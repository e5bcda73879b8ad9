#pragma once
// The topics cut into words once, so that a query only compares: every
// line folded (see fold.h), its words in reading order with whether each
// runs on into the next without a blank (K2-ЭДТА, 3,5, or over a hyphen
// at the end of a line), the words that a hyphen breaks across two lines
// joined whole, and what kind of line each is (a heading, a row of a
// table), which decides the order of what is found.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/search/reference.h"

namespace search {

// Where a line stands in the order of what is found: a heading first, then
// the first column of a table, then the rest of the text.
enum class Role : std::uint8_t { Heading = 0, FirstColumn = 1, Text = 2 };

class Index {
 public:
  explicit Index(Reference reference);

  struct Line {
    int topic = 0;   // 1..15
    int number = 0;  // within the topic, from 1
    bool heading = false;
    // The columns (from 0) before which the first cell of a table row
    // ends; 0 when the line is no table row.
    std::uint8_t firstColumnEnd = 0;
  };

  // A word as it stands in a line: columns [start, end).
  struct Word {
    std::uint32_t line = 0;  // into lines()
    std::uint8_t start = 0, end = 0;
    // The next word of the topic follows with nothing but punctuation
    // between them.
    bool glued = false;
    // The broken word this one begins, into joined(); -1 for none.
    std::int32_t joined = -1;
  };

  // A word that a hyphen at the end of a line breaks: its first piece ends
  // its line ("гиперальдо-"), the word after it begins the next
  // ("стеронизм"), and `folded` is the two together.
  struct Joined {
    std::string folded;
  };

  const Reference& reference() const { return reference_; }
  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<Word>& words() const { return words_; }
  const std::vector<Joined>& joined() const { return joined_; }
  // The words that begin with a folded byte, in reading order: a query
  // compares only those (and the broken words they begin).
  const std::vector<std::uint32_t>& wordsFrom(std::uint8_t folded) const { return wordsFrom_[folded]; }

  // The 69 bytes of a line as the topic holds them, and folded.
  std::string_view text(std::uint32_t line) const;
  std::string_view folded(std::uint32_t line) const;
  std::string_view folded(const Word& word) const {
    return folded(word.line).substr(word.start, static_cast<std::size_t>(word.end - word.start));
  }
  Role role(const Word& word) const;

 private:
  void addTopic(const Topic& topic);

  Reference reference_;
  std::vector<Line> lines_;
  std::string folded_;
  std::vector<Word> words_;
  std::vector<Joined> joined_;
  std::array<std::vector<std::uint32_t>, 256> wordsFrom_;
};

}  // namespace search
