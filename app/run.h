#pragma once
// One run of the program on a host: the machine switched on, the shared
// state cleared, `main` entered; the exit status comes back.
#include <filesystem>
#include <string>

#include "pc/host.h"

namespace runa {

// `report`, when given, receives the error trap's one-line report (CP866),
// empty after a normal end; `logFailure` the error that kept the trap from
// writing its record to the log, 0 when it wrote it. A host that ends the
// run (ProgramExit) ends it here too, with the status and the report it
// gives.
int run(platform::Host& host, const std::filesystem::path& directory = ".",
        std::string* report = nullptr, int* logFailure = nullptr);

// The exit status of a run stopped by a failure below the program, one
// that no error trap saw (sysexits' EX_SOFTWARE).
inline constexpr int kStoppedStatus = 70;

// What the user is told of that failure, for the exception being handled:
// called only inside a catch block.
std::string stoppedReason();

}  // namespace runa
