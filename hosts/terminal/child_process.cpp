#include "hosts/terminal/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "hosts/terminal/wait_ready.h"

extern char** environ;

namespace platform {
namespace {

// A process spawn's file actions and attributes, released with it.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int input) {
  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, input, 0);
  // Its messages would land on the program's screen.
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // What the program ignores is not the spooler's business.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  startError_ = ::posix_spawnp(&pid, pointers[0], &setup.actions, &setup.attributes, pointers.data(), environ);
  if (startError_ == 0) pid_ = pid;
}

std::optional<int> ChildProcess::waitExit(double deadline) {
  if (status_ || pid_ <= 0) return status_;
  // Readable once the process has exited.
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  bool watched = exited >= 0;
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      status_ = status;
      break;
    }
    if (got < 0 && errno != EINTR) {
      status_ = 0;  // not ours to wait for any longer
      break;
    }
    if (monotonicSeconds() >= deadline) break;
    if (watched) {
      // A descriptor that cannot be waited on would turn this into a spin.
      if (!waitReady(exited, POLLIN, deadline) && monotonicSeconds() < deadline) watched = false;
    } else {
      // A kernel without process descriptors (or one that cannot be
      // waited on): looked at a few times a second.
      const timespec pause = toTimespec(std::min(0.05, deadline - monotonicSeconds()));
      ::nanosleep(&pause, nullptr);
    }
  }
  if (exited >= 0) ::close(exited);
  return status_;
}

void ChildProcess::end() {
  if (!running()) return;
  ::kill(-pid_, SIGKILL);
  int status = 0;
  pid_t got;
  do got = ::waitpid(pid_, &status, 0);
  while (got < 0 && errno == EINTR);
  status_ = status;
}

}  // namespace platform
