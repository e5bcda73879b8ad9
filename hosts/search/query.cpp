#include "hosts/search/query.h"

#include "hosts/search/fold.h"
#include "pc/cp866.h"

namespace search {
namespace {

bool isBlank(char32_t cp) {
  return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == U'\u00A0' ||
         (cp >= U'\u2000' && cp <= U'\u200A') || cp == U'\u202F' || cp == U'\u3000';
}

constexpr char32_t kBreve = U'\u0306';
constexpr std::uint8_t kI = 0xA8, kShortI = 0xA9;  // и, й (folded)

class Builder {
 public:
  void letter(std::uint8_t folded) { part_ += static_cast<char>(folded); }
  // A combining mark: only the breve changes what the search compares.
  void mark(char32_t cp) {
    if (cp == kBreve && !part_.empty() && static_cast<std::uint8_t>(part_.back()) == kI)
      part_.back() = static_cast<char>(kShortI);
  }
  void endPart() {
    if (!part_.empty()) word_.parts.push_back(std::move(part_));
    part_.clear();
  }
  void endWord() {
    endPart();
    if (!word_.parts.empty()) words_.push_back(std::move(word_));
    word_ = {};
  }
  std::vector<QueryWord> take() {
    endWord();
    return std::move(words_);
  }

 private:
  std::string part_;
  QueryWord word_;
  std::vector<QueryWord> words_;
};

}  // namespace

std::vector<QueryWord> parseQuery(std::string_view utf8) {
  Builder builder;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = platform::cp866::decodeUtf8(utf8, pos);
    if (!cp) {
      // A byte that is no UTF-8 separates, like any character CP866 lacks.
      ++pos;
      builder.endPart();
      continue;
    }
    if (isBlank(*cp)) {
      builder.endWord();
    } else if (*cp >= U'\u0300' && *cp <= U'\u036F') {
      builder.mark(*cp);
    } else if (const auto byte = platform::cp866::fromUnicode(*cp); byte && inWord(*byte)) {
      builder.letter(fold(*byte));
    } else {
      builder.endPart();
    }
  }
  return builder.take();
}

}  // namespace search
