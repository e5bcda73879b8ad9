#pragma once
// A command the program runs (the print spooler), in a process group of its
// own so that it can be ended whole, whatever it has started itself. It is
// waited for against a deadline, never for good; whatever way it is left,
// it has ended and been reaped.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"

namespace platform {

class ChildProcess {
 public:
  // Runs argv[0], looked for on PATH, with `input` as its standard input
  // and its output thrown away. startError() is 0 when it started, else
  // the cause (an errno value).
  ChildProcess(const std::vector<std::string>& argv, int input);
  ~ChildProcess() { end(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int startError() const { return startError_; }
  // The process group, which is the process's own id; 0 once it is over.
  pid_t group() const { return running() ? pid_ : 0; }
  bool running() const { return pid_ > 0 && !status_; }

  // The wait status once the process has exited, or nothing when the
  // deadline came first.
  std::optional<int> waitExit(double deadline);
  // Ends every process of the group at once and reaps this one.
  void end();

 private:
  pid_t pid_ = 0;
  int startError_ = 0;
  std::optional<int> status_;
};

}  // namespace platform
