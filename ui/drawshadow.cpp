#include "app/label.h"
#include "app/procedures.h"
#include "ui/window.h"

namespace runa {

// The frame with a shadow one row down and one column right. The shadow
// cells are full blocks in black, so they look black on any background.
void drawshadow() {
  Procedure here(101);
  drawframe();
  ui::colour(0, ekran);
  const int side = rnd(vsot - 1);
  for (int i = 1; i <= side; ++i) ui::writeAt(yy + static_cast<float>(i), xx + dlin, dos("█"));
  ui::writeAt(yy + vsot, xx + 1, ui::repeat(dlin, dos("█")));
}

}  // namespace runa
