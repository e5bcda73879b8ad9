// Temporary: the main menu is not built yet; it ends the run at once.
#include "app/procedures.h"
#include "app/state.h"
#include "platform/run_error.h"
namespace runa {
void mainmenu() {
  waitkey();
  throw platform::ProgramExit{0};
}
}  // namespace runa
