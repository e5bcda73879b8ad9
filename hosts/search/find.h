#pragma once
// The search: every place in the topics where all the words of a query
// stand within one line, or within a line and the next, each word found by
// its beginning (ферритин finds ферритина), a word of several parts
// (K2-ЭДТА) by its parts one after another. What is found comes in order:
// a heading first, then the first column of a table, then the text; within
// that, where the words stand whole before where they only begin a longer
// one, one line before two, then in the order of the topics.
#include <cstddef>
#include <string_view>
#include <vector>

#include "hosts/search/index.h"

namespace search {

struct HitLine {
  int number = 0;         // within the topic, from 1
  std::string_view text;  // the 69-byte CP866 line field
};

// A word found, in columns [start, end) of `Hit::lines[line]`.
struct Mark {
  std::size_t line = 0;
  int start = 0, end = 0;
};

struct Hit {
  int topic = 0;
  std::string_view title;  // the topic's menu entry, UTF-8
  int line = 0;            // the first line shown, the place to open
  Role role = Role::Text;
  // The line that was found, or the two, and the next one where a word
  // found at the end of the last runs on into it.
  std::vector<HitLine> lines;
  std::vector<Mark> marks;  // by line, then column
};

struct Found {
  std::vector<Hit> hits;  // the first `limit` of them
  std::size_t total = 0;  // how many places were found in all
};

// A query of no words finds nothing, and so does one of more than 64.
Found find(const Index& index, std::string_view query, std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace search
