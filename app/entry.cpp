// The program on the user's terminal: the terminal host built with this
// program's words, one run of the program on it, the exit status as the
// run gives it.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/host_texts.h"
#include "app/run.h"
#include "pc/cp866.h"
#include "hosts/terminal/terminal_host.h"

namespace {

using platform::terminal::NoTerminal;
using platform::terminal::TerminalHost;

// The error trap's report in the user's own terminal once the program's
// screen is gone, so that it can still be read.
void repeatReport(const std::string& report) {
  if (report.empty()) return;
  std::string line = platform::cp866::shownLine(report);
  line += '\n';
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
}

const char* noTerminalNotice(NoTerminal::Reason reason) {
  switch (reason) {
    case NoTerminal::Reason::NotATerminal: return "runa needs a terminal";
    case NoTerminal::Reason::NoModes: return "runa cannot read the terminal's modes";
    case NoTerminal::Reason::UnknownType: return "runa does not know this terminal type";
  }
  return "runa needs a terminal";
}

TerminalHost::Options hostOptions() {
  TerminalHost::Options options;
#ifdef RUNA_NAIVE_HOST
  // The benchmark's yardstick build: the whole screen for every frame.
  options.naive = true;
#endif
#ifdef RUNA_FAST_CLOCK
  // The tests' own build: the program's clock runs eight times fast.
  options.clockRate = 8;
#endif
  options.tooSmall = runa::tooSmallNotice;
  options.tooLarge = runa::tooLargeNotice;
  options.jobTitle = runa::kPrintJobTitle;
  return options;
}

}  // namespace

int main() {
  std::string report;
  int status = 0;
  try {
    TerminalHost host(hostOptions());
    status = runa::run(host, ".", &report);
    host.close();
  } catch (const NoTerminal& e) {
    std::fprintf(stderr, "%s\n", noTerminalNotice(e.reason));
    return 1;
  } catch (...) {
    // The host is gone by now, and with it the program's screen.
    std::fprintf(stderr, "%s\n", runa::stoppedReason().c_str());
    return runa::kStoppedStatus;
  }
  repeatReport(report);
  return status;
}
