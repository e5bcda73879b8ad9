#include "hosts/terminal/curses_screen.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "hosts/terminal/terminfo.h"

namespace platform::terminal {

namespace {

// One variable of the environment set for a while, and put back as it was.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentSetting() {
    if (before_) ::setenv(name_, before_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

SCREEN* openTerminal(std::FILE* out, std::FILE* in, bool sizeFromTerminal, int& columns) {
  columns = 0;
  winsize size{};
  if (sizeFromTerminal && ::ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    // ncurses makes its windows at the size it is told, only to have them
    // cut to one column at once: told one column from the start, it makes
    // them small (what the terminal's size is, the host keeps). Only
    // LINES and COLUMNS tell it a size of their own, and only for the
    // moment of the call: the user's own values are never read.
    columns = size.ws_col;
    const EnvironmentSetting lines("LINES", std::to_string(size.ws_row));
    const EnvironmentSetting one("COLUMNS", "1");
    use_env(TRUE);
    use_tioctl(FALSE);
    return newterm(nullptr, out, in);
  }
  // The size comes from the terminal itself (or the terminfo entry), never
  // from LINES/COLUMNS.
  use_env(FALSE);
  use_tioctl(sizeFromTerminal ? TRUE : FALSE);
  return newterm(nullptr, out, in);
}

}  // namespace

CursesScreen::CursesScreen(std::FILE* out, std::FILE* in, bool sizeFromTerminal) {
  int columns = 0;
  screen_ = openTerminal(out, in, sizeFromTerminal, columns);
  if (screen_ == nullptr) throw std::runtime_error("the terminal type is unknown");
  set_term(screen_);
  // A terminal that cannot put the cursor where it is told (a dumb one, a
  // printing one) cannot show the screen at all: it is no better than one
  // of a type not known.
  if (capabilityString("cup").empty()) {
    delscreen(screen_);
    screen_ = nullptr;
    throw std::runtime_error("the terminal cannot address the cursor");
  }
  raw();
  noecho();
  nonl();
  // No meta(): input is read raw by the host, not through ncurses, and
  // meta() would switch the terminal's meta-key mode (xterm's ?1034h),
  // which nothing would switch back.
  // The host reads the keyboard itself; ncurses must not look at it.
  typeahead(-1);
  // ncurses keeps its start-up output (the alternate screen, the character
  // sets, the margins, an attribute reset) in a buffer of its own, which
  // curs_set flushes where the terminal can hide the cursor. The writer
  // writes past that buffer: left there, the start-up would go out with
  // the first bell, in the middle of the run, and undo what the frames had
  // set. Elsewhere a delay of nothing sends no padding and flushes the
  // buffer; it is not asked for where curs_set flushed, as it sleeps (a
  // fifth of a millisecond before the first frame).
  if (curs_set(0) == ERR) delay_output(0);
  // The colours are the writer's business; ncurses' own colour pairs (and
  // the resets they bring) are never started.
  colours_ = tigetnum("colors");
  Capabilities caps = readCapabilities(colours_ > 0 ? depthFor(colours_) : ColourDepth::Mono);
  // A line feed goes down alone unless the line discipline turns it into a
  // carriage return and a line feed (nonl() above asked it not to).
  termios modes{};
  if (::tcgetattr(fileno(out), &modes) != 0 ||
      ((modes.c_oflag & OPOST) != 0 && (modes.c_oflag & (ONLCR | OCRNL | ONLRET)) != 0))
    caps.lineFeedDown = false;
  promisesRepeats_ = caps.rep == kEcma48Repeat;
  writer_.emplace(std::move(caps));
  keepSize(columns > 0 ? columns : COLS, LINES);
}

// ncurses is told the terminal's rows (it puts the cursor on the last one
// when it leaves a screen without an alternate one) but a single column:
// its windows of cells are never drawn in, and at the terminal's whole
// width they would hold tens of megabytes in a large window.
void CursesScreen::keepSize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  resize_term(rows, 1);
}

CursesScreen::~CursesScreen() {
  end();
  if (screen_ != nullptr) delscreen(screen_);
}

int CursesScreen::columns() const { return columns_; }
int CursesScreen::rows() const { return rows_; }

void CursesScreen::resize(int columns, int rows) {
  keepSize(columns, rows);
  repaintAll();
}

void CursesScreen::repaintAll() { writer_->forget(); }

std::string CursesScreen::update(const Frame& frame) { return writer_->update(frame); }

void CursesScreen::bell() { beep(); }

void CursesScreen::resumeModes() {
  if (!ended_) reset_prog_mode();
}

std::string CursesScreen::restoreBytes() const {
  std::string bytes = capabilityString("sgr0") + capabilityString("cnorm");
  const std::string leave = capabilityString("rmcup");
  if (!leave.empty()) return bytes + leave;
  // No alternate screen: the picture stays, and the shell's prompt goes
  // on the line below it.
  return bytes + formatted(capabilityString("cup"), rows_ - 1, 0) + "\r\n";
}

std::string CursesScreen::clearBytes() const { return capabilityString("clear"); }

std::string CursesScreen::typeName() const { return termname(); }

void CursesScreen::end() {
  if (ended_ || screen_ == nullptr) return;
  ended_ = true;
  // The attributes in force are the writer's, which ncurses never saw: it
  // resets only its own, and without an alternate screen to leave the
  // shell would go on in the last frame's colours.
  if (const std::string reset = capabilityString("sgr0"); !reset.empty()) putp(reset.c_str());
  endwin();
}

}  // namespace platform::terminal
