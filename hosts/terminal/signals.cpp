#include "hosts/terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "hosts/terminal/answer_count.h"

namespace platform::terminal {
namespace {

// Every signal whose default action ends the process (the real-time ones
// come on top, counted at run time). SIGKILL cannot be caught; SIGXFSZ is
// ignored instead, so that a write past the file-size limit fails with an
// error the program reports rather than ending it.
constexpr int kEnding[] = {
    SIGTERM, SIGHUP,  SIGINT,    SIGQUIT,   SIGPIPE, SIGSEGV, SIGBUS, SIGFPE,  SIGILL, SIGABRT, SIGTRAP,
    SIGSYS,  SIGXCPU, SIGUSR1,   SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::array<int, 2> kWaking{SIGWINCH, SIGCONT};

template <class F>
void forEachEnding(F each) {
  for (const int s : kEnding) each(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
}

// What the handlers read. A handler can reach nothing else, so this one
// record lives outside any object; the guard owns it while it exists.
struct Shared {
  static constexpr std::size_t kRestoreSize = 1024;
  int fd = -1, input = -1;
  termios modes{};
  bool haveModes = false;
  // The terminal the keys come from, where it is another one than the
  // screen's: its modes go in before its descriptor, which the handlers
  // look at first.
  termios keysModes{};
  std::atomic<int> keysFd{-1};
  int wakeRead = -1, wakeWrite = -1;
  // Two buffers: the host fills the one not in use, then switches.
  std::array<std::array<char, kRestoreSize>, 2> restore{};
  std::array<std::size_t, 2> restoreLength{};
  std::atomic<int> active{-1};
  std::atomic<bool> redraw{false};
  std::atomic<bool> continued{false};
  std::atomic<int> childGroup{0};
  // The answers owed: status reports times two, plus one for the device
  // attributes; and until when they count, in monotonic nanoseconds.
  std::atomic<int> owed{0};
  std::atomic<std::int64_t> owedUntil{0};
  // What each signal did before, by number, to be put back.
  std::array<struct sigaction, NSIG> previous{};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free);

Shared shared;

// Writes what the terminal takes at once and gives up on the rest: a
// terminal that has stopped reading must not keep a dying program alive.
// The file's own mode is given back, since the shell shares it.
void writeWithoutWaiting(int fd, const char* bytes, std::size_t length) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags);
}

std::int64_t monotonicNanoseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The answers still owed, read and dropped as they come, until all are in
// or they no longer count; then whatever else has come in (other answers,
// keys typed ahead) is dropped too. All before the modes go back, while
// the terminal echoes nothing: an answer left there would be echoed, or
// read by the shell as if typed.
void takeOwedAnswers() {
  if (shared.input < 0) return;
  const int owed = shared.owed.exchange(0);
  const std::int64_t until = shared.owedUntil.load();
  const int attributes = owed & 1, reports = owed >> 1;
  AnswerCount count;
  char buffer[256];
  while (count.attributes() < attributes || count.statusReports() < reports) {
    const std::int64_t left = until - monotonicNanoseconds();
    if (left <= 0) break;
    pollfd in{shared.input, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(left / 1'000'000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(in.revents & POLLIN)) break;
    const ssize_t n = ::read(shared.input, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    count.feed(buffer, static_cast<std::size_t>(n));
  }
  ::tcflush(shared.input, TCIFLUSH);
}

extern "C" void onEnding(int signal) {
  // Only async-signal-safe calls from here on.
  if (const int group = shared.childGroup.exchange(0); group > 0) ::kill(-group, SIGKILL);
  const int a = shared.active.exchange(-1);
  if (a >= 0) writeWithoutWaiting(shared.fd, shared.restore[static_cast<std::size_t>(a)].data(), shared.restoreLength[static_cast<std::size_t>(a)]);
  if (shared.haveModes) {
    takeOwedAnswers();
    ::tcsetattr(shared.fd, TCSANOW, &shared.modes);
    if (const int keys = shared.keysFd.load(); keys >= 0) ::tcsetattr(keys, TCSANOW, &shared.keysModes);
  }
  // The handler was installed to run once: the default action now ends
  // the program, and the parent sees the signal itself.
  ::raise(signal);
}

extern "C" void onWake(int signal) {
  const int saved = errno;
  if (signal == SIGCONT) shared.continued.store(true);
  shared.redraw.store(true);
  const char byte = 'w';
  [[maybe_unused]] const ssize_t n = ::write(shared.wakeWrite, &byte, 1);
  errno = saved;
}

}  // namespace

SignalGuard::SignalGuard(int fd, const termios& modes, int input) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("cannot create the wake pipe");
  shared.wakeRead = pipeFds[0];
  shared.wakeWrite = pipeFds[1];
  shared.fd = fd;
  shared.input = input;
  shared.owed.store(0);
  shared.modes = modes;
  shared.haveModes = true;

  struct sigaction ending {};
  ending.sa_handler = onEnding;
  sigfillset(&ending.sa_mask);
  ending.sa_flags = SA_RESETHAND;
  forEachEnding([&](int s) { ::sigaction(s, &ending, &shared.previous[static_cast<std::size_t>(s)]); });

  struct sigaction waking {};
  waking.sa_handler = onWake;
  sigemptyset(&waking.sa_mask);
  waking.sa_flags = SA_RESTART;
  for (const int s : kWaking) ::sigaction(s, &waking, &shared.previous[static_cast<std::size_t>(s)]);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &shared.previous[SIGXFSZ]);
}

SignalGuard::~SignalGuard() {
  const auto putBack = [](int s) { ::sigaction(s, &shared.previous[static_cast<std::size_t>(s)], nullptr); };
  putBack(SIGXFSZ);
  for (const int s : kWaking) putBack(s);
  forEachEnding(putBack);
  shared.active.store(-1);
  shared.childGroup.store(0);
  shared.haveModes = false;
  shared.owed.store(0);
  shared.input = -1;
  shared.keysFd.store(-1);
  ::close(shared.wakeRead);
  ::close(shared.wakeWrite);
  shared.wakeRead = shared.wakeWrite = -1;
}

int SignalGuard::wakeFd() const { return shared.wakeRead; }

bool SignalGuard::takeRedraw() {
  char buffer[64];
  while (::read(shared.wakeRead, buffer, sizeof buffer) > 0) {
  }
  return shared.redraw.exchange(false);
}

bool SignalGuard::takeContinued() { return shared.continued.exchange(false); }

void SignalGuard::setRestoreBytes(std::string_view bytes) {
  const int current = shared.active.load();
  const std::size_t next = current == 0 ? 1 : 0;
  const std::size_t length = bytes.size() < Shared::kRestoreSize ? bytes.size() : Shared::kRestoreSize;
  std::memcpy(shared.restore[next].data(), bytes.data(), length);
  shared.restoreLength[next] = length;
  shared.active.store(static_cast<int>(next));
}

void SignalGuard::setOwedAnswers(bool attributes, int statusReports, double until) {
  shared.owedUntil.store(static_cast<std::int64_t>(until * 1e9));
  shared.owed.store((statusReports > 0 ? statusReports * 2 : 0) + (attributes ? 1 : 0));
}

void SignalGuard::setInputTerminal(int fd, const termios& modes) {
  shared.keysFd.store(-1);
  shared.keysModes = modes;
  shared.keysFd.store(fd);
}

void SignalGuard::setChildGroup(int group) { shared.childGroup.store(group); }

void SignalGuard::disarm() {
  shared.active.store(-1);
  shared.owed.store(0);
  shared.haveModes = false;
}

}  // namespace platform::terminal
