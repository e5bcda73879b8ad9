#pragma once
// What the list window, the main screen and the hint lines have in common:
// writing an item at a place on the text screen, runs of one glyph, and the
// start of every key legend on the bottom row.
#include <string>
#include <string_view>

#include "app/numbers.h"
#include "app/state.h"
#include "app/text.h"
#include "pc/run_error.h"

namespace runa::ui {

// The item goes into row r from column k rightwards in the colours in
// force. It must fit on the screen: a window placed so that part of it would
// leave the screen is a bad call, never a wrapped or scrolled row.
inline void writeAt(float r, float k, std::string_view item) {
  const int row = rnd(r), column = rnd(k);
  pc.locate(row, column);
  if (static_cast<long>(item.size()) > 80 - column + 1) platform::raiseError(platform::err::kIllegalFunctionCall);
  pc.print(item);
}

// `count` copies of one CP866 glyph; a negative count is a bad call.
inline std::string repeat(float count, std::string_view glyph) {
  const int n = rnd(count);
  if (n < 0) platform::raiseError(platform::err::kIllegalFunctionCall);
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * glyph.size());
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}

inline void colour(float fg, float bg) { pc.color(rnd(fg), rnd(bg)); }

// The bottom row turned into the legend's band, and optionally the arrows
// "↑/↓" in front. The arrows go straight into display memory: written
// through the screen they would be taken as cursor controls. With the
// arrows, the key-name colour (yellow on the band) is left in force.
inline void hintband(bool arrows) {
  colour(ekran, bukva);
  writeAt(25, 1, repeat(80, " "));
  if (!arrows) return;
  constexpr long kRow25 = 24 * 160;
  colour(14, bukva);
  writeAt(25, 1, " ");
  pc.poke(kRow25, 24);
  writeAt(25, 2, "/ ");
  pc.poke(kRow25 + 2 * 2, 25);
}

}  // namespace runa::ui
