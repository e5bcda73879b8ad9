#include "app/label.h"
#include "app/procedures.h"
#include "ui/window.h"

namespace runa {
namespace {

const std::string& line(float index) {
  const int i = rnd(index);
  if (i < 0 || i >= static_cast<int>(listtext.size())) platform::raiseError(platform::err::kSubscriptOutOfRange);
  return listtext[static_cast<std::size_t>(i)];
}

}  // namespace

// Every interior row from the list, then the bar over line cc + 1. Each
// row is blanked first, so a short line leaves no trace of a longer one.
void drawrows() {
  Procedure here(101);
  const int shown = rnd(vsot - 2);
  for (int i = 1; i <= shown; ++i) {
    const float r = yy + static_cast<float>(i);
    ui::colour(bukva, pole);
    ui::writeAt(r, xx + 1, ui::repeat(dlin - 2, " "));
    ui::writeAt(r, xx + 2, line(c + static_cast<float>(i)));
  }
  const float bar = yy + 1 + cc - c;
  ui::colour(pole, bukva);
  ui::writeAt(bar, xx + 1, ui::repeat(dlin - 2, " "));
  ui::writeAt(bar, xx + 2, line(cc + 1));
}

}  // namespace runa
