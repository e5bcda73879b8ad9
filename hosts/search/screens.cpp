#include "hosts/search/screens.h"

#include <algorithm>

#include "texts/dataformat.h"

namespace search {
namespace {

using platform::DisplayMemory;
constexpr int kRows = DisplayMemory::kRows, kColumns = DisplayMemory::kColumns;
constexpr int kWidth = runa::kLineField;

void cellsAt(const DisplayMemory& screen, int row, int column, int count, std::string& out) {
  out.clear();
  for (int k = column; k < column + count; ++k) out += static_cast<char>(screen.character(row, k));
}

bool isBlankField(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// 44 bits of a line's FNV-1a digest, which leaves 20 for where it stands.
std::uint64_t digest(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char ch : text) h = (h ^ static_cast<std::uint8_t>(ch)) * 1099511628211ull;
  return h >> 20;
}

constexpr std::uint64_t kLineBits = 20;

}  // namespace

ShownText::ShownText(const std::vector<std::string>& lines) : lines_(lines) {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (!isBlankField(lines_[i])) keys_.push_back(digest(lines_[i]) << kLineBits | i);
  std::sort(keys_.begin(), keys_.end());
}

// A row past the end of the text shows as blanks, as the viewers draw it.
bool ShownText::rowShows(const DisplayMemory& screen, int row, int column, int line) const {
  for (int k = 0; k < kWidth; ++k) {
    const auto shown = static_cast<char>(screen.character(row, column + k));
    const char wanted = line < lines() ? lines_[static_cast<std::size_t>(line)][static_cast<std::size_t>(k)] : ' ';
    if (shown != wanted) return false;
  }
  return true;
}

std::optional<ShownText::View> ShownText::find(const DisplayMemory& screen) const {
  std::optional<View> best;
  std::string probe;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column + kWidth - 1 <= kColumns; ++column) {
      cellsAt(screen, row, column, kWidth, probe);
      const std::uint64_t wanted = digest(probe);
      for (auto at = std::lower_bound(keys_.begin(), keys_.end(), wanted << kLineBits);
           at != keys_.end() && *at >> kLineBits == wanted; ++at) {
        const int line = static_cast<int>(*at & ((std::uint64_t{1} << kLineBits) - 1));
        if (lines_[static_cast<std::size_t>(line)] != probe) continue;
        int top = row, first = line;
        while (top > 1 && first > 0 && rowShows(screen, top - 1, column, first - 1)) --top, --first;
        int rows = 0;
        while (top + rows <= kRows && rowShows(screen, top + rows, column, first + rows)) ++rows;
        if (!best || rows > best->rows) best = View{top, column, rows, first};
      }
    }
  }
  return best;
}

std::optional<int> menuBar(const DisplayMemory& screen, const std::vector<std::string>& titles) {
  const int count = static_cast<int>(titles.size());
  std::string probe;
  const auto shows = [&](int row, int column, const std::string& title) {
    const int width = static_cast<int>(title.size());
    if (column + width - 1 > kColumns) return false;
    cellsAt(screen, row, column, width, probe);
    return probe == title && (column + width > kColumns || screen.character(row, column + width) == ' ');
  };
  for (int row = 1; row + count - 1 <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      bool all = true;
      for (int i = 0; i < count && all; ++i) all = shows(row + i, column, titles[static_cast<std::size_t>(i)]);
      if (!all) continue;
      // The bar: the one title in colours the others all share.
      const auto colours = [&](int i) { return screen.attribute(row + i, column); };
      const auto sharing = [&](int i) {
        int n = 0;
        for (int j = 0; j < count; ++j) n += colours(j) == colours(i) ? 1 : 0;
        return n;
      };
      if (count < 3) return std::nullopt;
      for (int i = 0; i < count; ++i)
        if (sharing(i) == 1 && sharing(i == 0 ? 1 : 0) == count - 1) return i + 1;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace search
