#include "hosts/search/screens.h"

#include <map>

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

}  // namespace

ShownText::ShownText(const std::vector<std::string>& lines) : lines_(lines) {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (!isBlankField(lines_[i])) where_[lines_[i]].push_back(static_cast<int>(i));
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
      const auto found = where_.find(probe);
      if (found == where_.end()) continue;
      for (const int line : found->second) {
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
      // The bar: the one title in colours the others do not share.
      std::map<int, int> colours;
      for (int i = 0; i < count; ++i) ++colours[screen.attribute(row + i, column)];
      if (colours.size() != 2) return std::nullopt;
      for (int i = 0; i < count; ++i)
        if (colours[screen.attribute(row + i, column)] == 1 && count > 2) return i + 1;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace search
