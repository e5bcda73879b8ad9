#include "app/label.h"
#include "app/procedures.h"
#include "ui/window.h"

namespace runa {

// The topic viewer's legend on the bottom row.
void hintview() {
  Procedure here(920);
  ui::hintband(true);
  ui::writeAt(25, 4, "/Home/End/PgUp/PgDn");
  ui::writeAt(25, 44, "Esc/F10");
  ui::writeAt(25, 59, "F1");
  ui::writeAt(25, 70, "F9");
  ui::colour(3, bukva);
  ui::writeAt(25, 23, dos("-движение по тексту"));
  ui::writeAt(25, 51, dos("-выход"));
  ui::writeAt(25, 61, dos("-помощь"));
  ui::writeAt(25, 72, dos("-печать"));
}

}  // namespace runa
