#pragma once
// What the screen tests share: the start-up's colours and key strings, and
// an expected text page painted cell by cell and compared with the real
// display memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "app/state.h"
#include "pc/cp866.h"
#include "pc/display_memory.h"

namespace screentest {

inline std::string oneChar(int code) { return std::string(1, static_cast<char>(code)); }

// The values the start-up gives the colours and key strings.
inline void startupValues() {
  using namespace runa;
  pole = 7;
  bord = 5;
  bukva = 1;
  ekran = 3;
  kesc = oneChar(27);
  kenter = oneChar(13);
  khome = oneChar(71);
  kend = oneChar(79);
  kpgup = oneChar(73);
  kpgdn = oneChar(81);
  kup = oneChar(72);
  kdown = oneChar(80);
  kf1 = oneChar(219);
  kf9 = oneChar(227);
  kf10 = oneChar(247);
}

inline int attr(int fg, int bg) { return bg * 16 + fg; }

// One text page: 25 x 80 cells of character and attribute.
class Page {
 public:
  Page(int ch, int attribute) {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = static_cast<std::uint8_t>(ch);
      cells_[i + 1] = static_cast<std::uint8_t>(attribute);
    }
  }
  explicit Page(const platform::DisplayMemory& m, int page = 0) {
    const auto from = m.bytes.begin() + page * platform::DisplayMemory::kPageSize;
    std::copy(from, from + 4000, cells_.begin());
  }

  // Text given in UTF-8 (control codes stand for themselves).
  Page& paint(int r, int k, std::string_view utf8, int attribute) {
    const auto bytes = platform::cp866::fromUtf8(utf8);
    EXPECT_TRUE(bytes.has_value()) << utf8;
    int col = k;
    for (const char ch : bytes.value_or("")) {
      const std::size_t at = platform::DisplayMemory::cellOffset(0, r, col++);
      cells_[at] = static_cast<std::uint8_t>(ch);
      cells_[at + 1] = static_cast<std::uint8_t>(attribute);
    }
    return *this;
  }
  Page& fill(int r, int fromK, int toK, std::string_view utf8Glyph, int attribute) {
    for (int k = fromK; k <= toK; ++k) paint(r, k, utf8Glyph, attribute);
    return *this;
  }

  int ch(int r, int k) const { return cells_[platform::DisplayMemory::cellOffset(0, r, k)]; }
  int at(int r, int k) const { return cells_[platform::DisplayMemory::cellOffset(0, r, k) + 1]; }

  // The text of row r, columns from..to, as UTF-8.
  std::string text(int r, int from, int to) const {
    std::string s;
    for (int k = from; k <= to; ++k) s += static_cast<char>(ch(r, k));
    return platform::cp866::toUtf8(s);
  }

 private:
  std::array<std::uint8_t, 4000> cells_{};
};

// Every cell equal; the first differences are named by row and column.
inline ::testing::AssertionResult samePage(const Page& expected, const Page& actual) {
  std::ostringstream out;
  int differences = 0;
  for (int r = 1; r <= 25; ++r)
    for (int k = 1; k <= 80; ++k)
      if (expected.ch(r, k) != actual.ch(r, k) || expected.at(r, k) != actual.at(r, k)) {
        if (++differences <= 12)
          out << "\n  (" << r << "," << k << "): expected " << expected.ch(r, k) << "/0x" << std::hex
              << expected.at(r, k) << ", got " << std::dec << actual.ch(r, k) << "/0x" << std::hex
              << actual.at(r, k) << std::dec;
      }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " cells differ:" << out.str();
}

}  // namespace screentest
