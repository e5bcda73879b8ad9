#include "hosts/terminal/lp_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <system_error>

#include "hosts/terminal/child_process.h"
#include "pc/clock.h"
#include "pc/cp866.h"
#include "pc/run_error.h"
#include "hosts/terminal/wait_ready.h"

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

// After this long a busy port is tried again even where poll(2) says it
// may be written at once (the parallel port driver says so always).
constexpr double kRetryPause = 0.05;

void pause(double seconds) {
  if (seconds <= 0) return;
  const timespec ts = toTimespec(seconds);
  ::nanosleep(&ts, nullptr);
}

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

LpPrinter::LpPrinter(std::string jobTitle, std::filesystem::path port, std::string command, double timeout)
    : jobTitle_(std::move(jobTitle)), port_(std::move(port)), command_(std::move(command)), timeout_(timeout) {}

void LpPrinter::open() {
  way_ = Way::None;
  portFd_.reset();
  job_.clear();

  std::error_code ec;
  if (!port_.empty() && std::filesystem::exists(port_, ec)) {
    int fd;
    // Not blocking, so that neither the opening nor a write can hang the
    // program on a printer that does not answer.
    do fd = ::open(port_.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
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
  double deadline = monotonicSeconds() + timeout_;
  bool pollSaidReady = false, pollTrusted = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(portFd_.get(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      deadline = monotonicSeconds() + timeout_;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (monotonicSeconds() >= deadline) raiseError(err::kDeviceTimeout);
      if (pollSaidReady) pollTrusted = false;
      const double wait = std::min(kRetryPause, deadline - monotonicSeconds());
      if (pollTrusted)
        pollSaidReady = waitReady(portFd_.get(), POLLOUT, monotonicSeconds() + wait);
      else
        pause(wait);
      continue;
    }
    raiseError(n < 0 ? portErrorNumber(errno) : err::kDeviceIo);
  }
}

void LpPrinter::endJob() {
  if (way_ != Way::Spooler || job_.empty()) return;
  const std::string text = cp866::printText(job_);
  job_.clear();
  runJob(text);
}

void LpPrinter::runJob(const std::string& text) {
  // A socket rather than a pipe, so that a spooler that stops reading
  // makes the send fail instead of raising SIGPIPE in the program.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) raiseError(err::kDeviceIo);
  UniqueFd ours(ends[0]);
  UniqueFd theirs(ends[1]);

  // A fixed argument list: no shell is involved.
  ChildProcess spooler({command_, "-s", "-t", jobTitle_}, theirs.get());
  if (spooler.startError() != 0)
    raiseError(spooler.startError() == ENOENT ? err::kDeviceUnavailable : err::kDeviceIo);
  theirs.reset();
  struct Told {
    const std::function<void(int)>& tell;
    explicit Told(const std::function<void(int)>& t, int group) : tell(t) {
      if (tell) tell(group);
    }
    ~Told() {
      if (tell) tell(0);
    }
  } told(tellSpooler_, spooler.group());

  // No progress for the time-out, in sending or in ending, is the
  // printer's time-out; the spooler goes with it.
  double deadline = monotonicSeconds() + timeout_;
  bool delivered = true;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(ours.get(), text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      deadline = monotonicSeconds() + timeout_;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitReady(ours.get(), POLLOUT, deadline)) {
        spooler.end();
        raiseError(err::kDeviceTimeout);
      }
      continue;
    }
    delivered = false;
    break;
  }
  ours.reset();

  const auto status = spooler.waitExit(deadline);
  if (!status) {
    spooler.end();
    raiseError(err::kDeviceTimeout);
  }
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || !delivered) raiseError(err::kDeviceIo);
}

}  // namespace platform
