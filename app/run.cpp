#include "app/run.h"

#include <exception>

#include "app/procedures.h"
#include "app/state.h"
#include "pc/run_error.h"

namespace runa {

int run(platform::Host& host, const std::filesystem::path& directory, std::string* report, int* logFailure) {
  state = State{};
  pc.reset(host);
  pc.files.directory = directory;
  try {
    main();
  } catch (const platform::ProgramExit& exit) {
    pc.files.closeAll();
    if (report) *report = exit.report;
    if (logFailure) *logFailure = exit.logFailure;
    return exit.status;
  }
  // main never returns; should it, the run ended normally.
  return 0;
}

std::string stoppedReason() {
  try {
    throw;
  } catch (const std::exception& e) {
    return std::string("runa: ") + e.what();
  } catch (...) {
    return "runa: stopped by an unexpected failure";
  }
}

}  // namespace runa
