#include "app/label.h"
#include "app/procedures.h"
#include "ui/window.h"

namespace runa {

// The help viewer's legend: moving and leaving, nothing more.
void hinthelp() {
  Procedure here(920);
  ui::hintband(true);
  ui::writeAt(25, 4, "/Home/End/PgUp/PgDn");
  ui::writeAt(25, 44, "Esc/F10");
  ui::colour(3, bukva);
  ui::writeAt(25, 23, dos("-движение по тексту"));
  ui::writeAt(25, 51, dos("-выход"));
}

}  // namespace runa
