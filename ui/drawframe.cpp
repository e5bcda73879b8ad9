#include "app/label.h"
#include "app/procedures.h"
#include "ui/window.h"

namespace runa {

// The double frame of the list window; its interior is blanked, so nothing
// of an earlier window shows through.
void drawframe() {
  Procedure here(101);
  ui::colour(bord, pole);
  ui::writeAt(yy, xx, dos("╔") + ui::repeat(dlin - 2, dos("═")) + dos("╗"));
  const int inner = rnd(vsot - 2);
  for (int i = 1; i <= inner; ++i)
    ui::writeAt(yy + static_cast<float>(i), xx, dos("║") + ui::repeat(dlin - 2, " ") + dos("║"));
  ui::writeAt(yy + vsot - 1, xx, dos("╚") + ui::repeat(dlin - 2, dos("═")) + dos("╝"));
}

}  // namespace runa
