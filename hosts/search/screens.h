#pragma once
// What a text screen of the program shows, told from its cells alone, as a
// person tells it by looking: a text scrolled in a window (which lines, from
// where), or the main menu (which entry the bar is on). Nothing of the
// screens' layout is assumed: a text is recognised wherever its lines stand
// one under another, the menu wherever its titles do.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/display_memory.h"

namespace search {

// The lines of one text (a topic, a help text), ready to be looked for.
class ShownText {
 public:
  ShownText() = default;
  explicit ShownText(const std::vector<std::string>& lines);
  bool empty() const { return lines_.empty(); }

  // Where the screen shows the text: `rows` rows from row `top`, the
  // first showing line `view` + 1 (rows past the text's end blank).
  struct View {
    int top = 0, column = 0, rows = 0;
    int view = 0;
  };
  std::optional<View> find(const platform::DisplayMemory& screen) const;
  int lines() const { return static_cast<int>(lines_.size()); }

 private:
  bool rowShows(const platform::DisplayMemory& screen, int row, int column, int line) const;

  std::vector<std::string> lines_;
  // The lines that are not all blank, each as a digest of its text and
  // where it stands (digest << 20 | line), in order.
  std::vector<std::uint64_t> keys_;
};

// The main menu's entry (1..16) under its bar, when the screen shows the
// menu's sixteen titles (CP866) one under another and one of them in
// colours of its own; none otherwise.
std::optional<int> menuBar(const platform::DisplayMemory& screen, const std::vector<std::string>& titles);

}  // namespace search
