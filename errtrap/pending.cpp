// Temporary: the error trap is not built yet; it only ends the run.
#include "app/procedures.h"
#include "app/state.h"
#include "platform/run_error.h"
namespace runa {
void errtrap() { throw platform::ProgramExit{state.err}; }
}  // namespace runa
