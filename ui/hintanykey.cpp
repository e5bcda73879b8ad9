#include "app/label.h"
#include "app/procedures.h"
#include "ui/window.h"

namespace runa {

void hintanykey() {
  Procedure here(101);
  ui::hintband(false);
  ui::colour(14, bukva);
  ui::writeAt(25, 5, dos("Когда прочтете, нажмите любую клавишу !"));
}

}  // namespace runa
