#include "hosts/web/screen_speech.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hosts/web/screen_text.h"
#include "pc/cp866.h"

namespace platform::web {
namespace {

constexpr std::uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr std::uint8_t kHorizontal = 205, kVertical = 186;

// The frame's lines, the shadow's blocks and the like: drawn, not read.
bool drawn(std::uint8_t code) { return (code >= 176 && code <= 223) || code == 254; }

// A row of text as a person reads it: what is drawn left out, runs of
// blanks as one, none at either end.
std::string readable(std::u32string_view glyphs) {
  std::string out;
  bool blank = true;
  for (const char32_t g : glyphs) {
    const auto code = cp866::fromUnicode(g, true);
    const bool space = g == U' ' || (code && (drawn(*code) || *code == 0));
    if (space) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    cp866::appendUtf8(out, g);
  }
  return out;
}

std::u32string cellsOf(const DisplayMemory& m, int row, int from, int to) {
  std::u32string out;
  for (int k = from; k <= to; ++k) out += cp866::glyph(m.character(row, k));
  return out;
}

// The largest double frame on the text page.
struct Window {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const Window&) const = default;
  int rows() const { return bottom - top - 1; }
};

std::optional<Window> frameAt(const DisplayMemory& m, int top, int left) {
  int right = left + 1;
  while (right <= DisplayMemory::kColumns && m.character(top, right) == kHorizontal) ++right;
  if (right > DisplayMemory::kColumns || right == left + 1 || m.character(top, right) != kTopRight) return std::nullopt;
  int bottom = top + 1;
  while (bottom <= DisplayMemory::kRows && m.character(bottom, left) == kVertical) ++bottom;
  if (bottom > DisplayMemory::kRows || bottom == top + 1 || m.character(bottom, left) != kBottomLeft ||
      m.character(bottom, right) != kBottomRight)
    return std::nullopt;
  return Window{top, left, bottom, right};
}

std::optional<Window> windowOf(const Frame& f) {
  if (f.mode != Mode::Text) return std::nullopt;
  std::optional<Window> best;
  for (int r = 1; r <= DisplayMemory::kRows; ++r)
    for (int k = 1; k <= DisplayMemory::kColumns; ++k) {
      if (f.memory.character(r, k) != kTopLeft) continue;
      const auto w = frameAt(f.memory, r, k);
      if (w && (!best || w->rows() > best->rows())) best = w;
    }
  // A box around one line is a title, not a window to move in.
  if (best && best->rows() < 3) return std::nullopt;
  return best;
}

std::vector<std::string> linesOf(const Frame& f, const Window& w) {
  std::vector<std::string> lines;
  for (int r = w.top + 1; r < w.bottom; ++r) lines.push_back(readable(cellsOf(f.memory, r, w.left + 1, w.right - 1)));
  return lines;
}

// The row of the bar: the one interior row whose colours differ from all
// the others'.
std::optional<int> barOf(const Frame& f, const Window& w) {
  const auto colours = [&](int r) { return f.memory.attribute(r, w.left + 1); };
  std::optional<int> bar;
  for (int r = w.top + 1; r < w.bottom; ++r) {
    int same = 0;
    for (int o = w.top + 1; o < w.bottom; ++o) same += colours(o) == colours(r);
    if (same == 1) {
      if (bar) return std::nullopt;
      bar = r;
    }
  }
  return bar;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// The lines of `after` that were not in view in `before`: the window
// scrolled by some lines, or shows other lines altogether.
std::vector<std::string> cameIntoView(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  const int n = static_cast<int>(after.size());
  if (before == after) return {};
  for (int shift = 1; shift < n; ++shift)
    for (const int s : {shift, -shift}) {
      bool fits = true;
      for (int i = 0; i < n && fits; ++i)
        if (i + s >= 0 && i + s < n) fits = after[static_cast<std::size_t>(i)] == before[static_cast<std::size_t>(i + s)];
      if (!fits) continue;
      std::vector<std::string> fresh;
      for (int i = 0; i < n; ++i)
        if (i + s < 0 || i + s >= n) fresh.push_back(after[static_cast<std::size_t>(i)]);
      return fresh;
    }
  return after;
}

std::vector<std::string> changedRows(const Frame& before, const Frame& after, const std::optional<Window>& skip) {
  const auto was = screenText(before.memory, before.mode);
  const auto now = screenText(after.memory, after.mode);
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < now.size(); ++r) {
    if (before.mode == after.mode && was[r] == now[r]) continue;
    const int row = static_cast<int>(r) + 1;
    std::u32string glyphs;
    for (std::size_t at = 0; at < now[r].size();) glyphs += cp866::decodeUtf8(now[r], at).value_or(U' ');
    if (skip && row >= skip->top && row <= skip->bottom)
      for (int k = skip->left; k <= skip->right && k <= static_cast<int>(glyphs.size()); ++k)
        glyphs[static_cast<std::size_t>(k - 1)] = U' ';
    rows.push_back(readable(glyphs));
  }
  return rows;
}

}  // namespace

std::string spokenChange(const Frame& before, const Frame& after) {
  const auto window = windowOf(after);
  if (!window) return joined(changedRows(before, after, std::nullopt));
  const auto lines = linesOf(after, *window);
  const auto earlier = windowOf(before);
  const bool same = earlier == window;
  const auto bar = barOf(after, *window);
  if (bar) {
    const bool moved = !same || barOf(before, *window) != bar || linesOf(before, *window) != lines;
    if (moved) {
      const int place = *bar - window->top;
      return lines[static_cast<std::size_t>(place - 1)] + ", " + std::to_string(place) + " из " +
             std::to_string(window->rows());
    }
  } else {
    const auto fresh = same ? cameIntoView(linesOf(before, *window), lines) : lines;
    if (!fresh.empty()) return joined(fresh);
  }
  // The window as it was: what changed around it (a line written under it).
  return joined(changedRows(before, after, window));
}

}  // namespace platform::web
