#pragma once
// What a reader typed, as the search takes it: words split at blanks, each
// word the parts between its punctuation (K2-ЭДТА is the parts к2 and
// эдта), every part folded as the text is (see fold.h).
#include <string>
#include <string_view>
#include <vector>

namespace search {

struct QueryWord {
  // Folded CP866 bytes, never empty.
  std::vector<std::string> parts;
};

// The words of a UTF-8 query. A character that CP866 lacks separates parts
// as punctuation does; a combining breve or diaeresis joins the letter
// before it (и and U+0306 is й), as decomposed input spells them.
std::vector<QueryWord> parseQuery(std::string_view utf8);

}  // namespace search
