#include "platform/lp_printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/cp866.h"
#include "platform/run_error.h"

extern char** environ;

namespace platform {
namespace {

// The PC's printer errors for what the parallel port driver reports.
int portErrorNumber(int errnum) {
  switch (errnum) {
    case ENOSPC:
      return err::kOutOfPaper;
    case EAGAIN:
    case EBUSY:
    case ETIMEDOUT:
      return err::kDeviceTimeout;
    case EIO:
      return err::kDeviceFault;
    default:
      return err::kDeviceIo;
  }
}

// Errors of opening the port that say there is no port to be had here,
// so the print queue is asked instead.
bool noPort(int errnum) {
  return errnum == ENOENT || errnum == ENXIO || errnum == ENODEV || errnum == EACCES || errnum == EPERM ||
         errnum == EROFS;
}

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

bool onPath(const std::string& command) {
  if (command.empty()) return false;
  const auto executable = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (command.find('/') != std::string::npos) return executable(command);
  const char* env = std::getenv("PATH");
  // The search path that posix_spawnp takes when PATH is not set.
  const std::string_view path = env != nullptr ? env : "/bin:/usr/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    std::filesystem::path dir(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (dir.empty()) dir = ".";
    if (executable((dir / command).string())) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

LpPrinter::LpPrinter(std::string jobTitle, std::filesystem::path port, std::string command)
    : jobTitle_(std::move(jobTitle)), port_(std::move(port)), command_(std::move(command)) {}

void LpPrinter::open() {
  way_ = Way::None;
  portFd_.reset();
  job_.clear();

  std::error_code ec;
  if (!port_.empty() && std::filesystem::exists(port_, ec)) {
    int fd;
    do fd = ::open(port_.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      portFd_.reset(fd);
      way_ = Way::Port;
      return;
    }
    if (!noPort(errno)) raiseError(portErrorNumber(errno));
  }
  if (!onPath(command_)) raiseError(err::kDeviceUnavailable);
  way_ = Way::Spooler;
}

void LpPrinter::write(std::span<const std::uint8_t> bytes) {
  switch (way_) {
    case Way::Port:
      writePort(bytes);
      break;
    case Way::Spooler:
      job_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      break;
    case Way::None:
      raiseError(err::kDeviceUnavailable);
  }
}

void LpPrinter::writePort(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(portFd_.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseError(portErrorNumber(errno));
    }
    done += static_cast<std::size_t>(n);
  }
}

void LpPrinter::endJob() {
  if (way_ != Way::Spooler || job_.empty()) return;
  const std::string text = jobText(job_);
  job_.clear();
  runJob(text);
}

std::string LpPrinter::jobText(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (const char ch : cp866) {
    if (ch == '\r' || ch == '\n')
      out += ch;
    else if (ch == '\0')
      out += ' ';
    else
      cp866::appendUtf8(out, cp866::glyph(static_cast<std::uint8_t>(ch)));
  }
  return out;
}

void LpPrinter::runJob(const std::string& text) {
  // A socket rather than a pipe, so that a spooler that stops reading
  // makes the send fail instead of raising SIGPIPE in the program.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) raiseError(err::kDeviceIo);
  UniqueFd ours(ends[0]);
  UniqueFd theirs(ends[1]);

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, theirs.get(), 0);
  // The spooler's own messages would land on the program's screen.
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // A fixed argument list: no shell is involved.
  std::string title = jobTitle_;
  std::string program = command_;
  std::string silent = "-s", titleFlag = "-t";
  char* argv[] = {program.data(), silent.data(), titleFlag.data(), title.data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, command_.c_str(), &setup.actions, &setup.attributes, argv, environ);
  if (spawned != 0) raiseError(spawned == ENOENT ? err::kDeviceUnavailable : err::kDeviceIo);
  theirs.reset();

  bool delivered = true;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(ours.get(), text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      delivered = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ours.reset();

  int status = 0;
  pid_t waited;
  do waited = ::waitpid(pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !delivered)
    raiseError(err::kDeviceIo);
}

}  // namespace platform
