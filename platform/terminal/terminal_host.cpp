#include "platform/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <ctime>

#include "platform/lp_printer.h"
#include "platform/run_error.h"

namespace platform::terminal {
namespace {

// The glyphs go out, and typed characters come in, as UTF-8 whatever the
// user's locale says: CP866 has no place in today's terminals, UTF-8 is
// what they all speak, and the program takes nothing from the environment.
void chooseUtf8() {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

struct Size {
  int columns = 80, rows = 25;
};

std::optional<Size> terminalSize(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  return Size{ws.ws_col, ws.ws_row};
}

timespec toTimespec(double seconds) {
  if (seconds < 0) seconds = 0;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
  if (ts.tv_nsec >= 1000000000L) ts.tv_nsec = 999999999L;
  return ts;
}

}  // namespace

TerminalHost::TerminalHost(Options options) : options_(options), printer_(std::make_unique<LpPrinter>()) {
  if (!::isatty(in_) || !::isatty(out_)) throw NoTerminal("runa needs a terminal");
  if (::tcgetattr(out_, &modes_) != 0) throw NoTerminal("runa cannot read the terminal's modes");
  // The handlers go in before ncurses starts, so that ncurses leaves
  // resizing and ending signals to the host.
  signals_.emplace(out_, modes_);
  chooseUtf8();
  try {
    screen_.emplace(stdout, stdin);
  } catch (const std::runtime_error&) {
    signals_.reset();
    throw NoTerminal("runa does not know this terminal type");
  }
  if (const auto size = terminalSize(out_); size && (size->columns != screen_->columns() || size->rows != screen_->rows()))
    screen_->resize(size->columns, size->rows);
  signals_->setRestoreBytes(screen_->restoreBytes());
  drawn_ = Frame{};
}

TerminalHost::~TerminalHost() { close(); }

void TerminalHost::close() {
  if (closed_) return;
  closed_ = true;
  if (screen_) {
    screen_->end();
    screen_.reset();
  }
  ::tcsetattr(out_, TCSANOW, &modes_);
  if (signals_) {
    signals_->disarm();
    signals_.reset();
  }
}

void TerminalHost::present(const Machine& machine) {
  if (closed_) return;
  memory_ = machine.memory;
  mode_ = machine.mode;
  shown_ = true;
  draw();
}

void TerminalHost::draw() {
  const Frame frame = composeFrame(memory_, mode_, screen_->columns(), screen_->rows());
  const bool whole = options_.naive || !frame.sameSize(drawn_);
  if (options_.naive) screen_->repaintAll();
  for (int y = 0; y < frame.rows(); ++y)
    for (int x = 0; x < frame.columns(); ++x)
      if (whole || !(frame.at(x, y) == drawn_.at(x, y))) screen_->put(x, y, frame.at(x, y));
  screen_->update();
  drawn_ = frame;
}

void TerminalHost::redrawAll() {
  if (const auto size = terminalSize(out_)) screen_->resize(size->columns, size->rows);
  else screen_->repaintAll();
  signals_->setRestoreBytes(screen_->restoreBytes());
  drawn_ = Frame{};
  if (shown_) {
    draw();
  } else {
    screen_->update();
  }
}

void TerminalHost::readInput(double at) {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), at, keys_);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // End of input or an error on it: the terminal has gone away, and
    // the run ends as it would on a hang-up.
    close();
    throw ProgramExit{kTerminalGone};
  }
}

void TerminalHost::service(std::optional<double> timeout, Keyboard& keyboard) {
  if (closed_) throw ProgramExit{kTerminalGone};
  pollfd fds[2] = {{in_, POLLIN, 0}, {signals_->wakeFd(), POLLIN, 0}};
  std::optional<timespec> ts;
  if (timeout) ts = toTimespec(*timeout);
  const int ready = ::ppoll(fds, 2, ts ? &*ts : nullptr, nullptr);
  if (ready < 0 && errno != EINTR) {
    close();
    throw ProgramExit{kTerminalGone};
  }
  if (ready > 0 && (fds[1].revents & POLLIN) && signals_->takeRedraw()) redrawAll();
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) readInput(now());
  if (ready > 0 && (fds[0].revents & POLLNVAL)) {
    close();
    throw ProgramExit{kTerminalGone};
  }
  decoder_.expire(now(), keys_);
  deliver(keyboard);
}

void TerminalHost::deliver(Keyboard& keyboard) {
  for (const KeyEvent& key : keys_) keyboard.push(key);
  keys_.clear();
}

void TerminalHost::pollKeys(Keyboard& keyboard) { service(0.0, keyboard); }

void TerminalHost::waitInput(Keyboard& keyboard, std::optional<double> deadline) {
  for (;;) {
    const double t = now();
    std::optional<double> until = deadline;
    if (const auto escape = decoder_.deadline(); escape && (!until || *escape < *until)) until = escape;
    service(until ? std::optional<double>(*until - t) : std::nullopt, keyboard);
    if (!keyboard.empty()) return;
    if (deadline && now() >= *deadline) return;
  }
}

double TerminalHost::now() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

LocalTime TerminalHost::localTime() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void TerminalHost::beep() {
  if (!closed_) screen_->bell();
}

}  // namespace platform::terminal
