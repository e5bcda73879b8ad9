#include "platform/terminal/curses_screen.h"

#include <curses.h>

#include <stdexcept>

namespace platform::terminal {
namespace {

// terminfo strings may carry padding ($<5>) meant for tputs; written raw
// they would show as text.
std::string withoutPadding(const char* capability) {
  std::string out;
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = capability; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string capability(const char* name) {
  return withoutPadding(tigetstr(name));
}

}  // namespace

CursesScreen::CursesScreen(std::FILE* out, std::FILE* in, bool sizeFromTerminal) {
  // The size comes from the terminal itself (or the terminfo entry), never
  // from LINES/COLUMNS.
  use_env(FALSE);
  use_tioctl(sizeFromTerminal ? TRUE : FALSE);
  screen_ = newterm(nullptr, out, in);
  if (screen_ == nullptr) throw std::runtime_error("the terminal type is unknown");
  set_term(screen_);
  // A terminal that cannot put the cursor where it is told (a dumb one, a
  // printing one) cannot show the screen at all: it is no better than one
  // of a type not known.
  if (capability("cup").empty()) {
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
  curs_set(0);
  leaveok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    depth_ = depthFor(COLORS);
  }
  // With room for every pair of PC colours, pairs never need recycling
  // and can be remembered.
  cachePairs_ = depth_ != ColourDepth::Mono && COLOR_PAIRS > 256;
  if (cachePairs_) pairs_.assign(256 * 256, 0);
}

CursesScreen::~CursesScreen() {
  end();
  if (screen_ != nullptr) delscreen(screen_);
}

int CursesScreen::columns() const { return COLS; }
int CursesScreen::rows() const { return LINES; }

int CursesScreen::pairFor(int foreground, int background) {
  if (!cachePairs_) return alloc_pair(foreground, background);
  int& pair = pairs_[static_cast<std::size_t>(foreground) * 256 + static_cast<std::size_t>(background)];
  if (pair == 0) pair = alloc_pair(foreground, background);
  return pair;
}

void CursesScreen::put(int column, int row, const Cell& cell) {
  const TermColours colours = mapColours(depth_, cell.foreground, cell.background);
  attr_t attributes = A_NORMAL;
  if (colours.bold) attributes |= A_BOLD;
  if (colours.reverse) attributes |= A_REVERSE;
  if (cell.blink) attributes |= A_BLINK;
  int pair = depth_ == ColourDepth::Mono ? 0 : pairFor(colours.foreground, colours.background);
  if (pair < 0) pair = 0;
  const wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
  cchar_t character;
  setcchar(&character, text, attributes, 0, &pair);
  // The bottom right cell reports an error (the cursor cannot move past
  // it) but is written all the same.
  mvwadd_wch(stdscr, row, column, &character);
}

void CursesScreen::resize(int columns, int rows) {
  resize_term(rows, columns);
  repaintAll();
}

void CursesScreen::repaintAll() { clearok(curscr, TRUE); }

void CursesScreen::update() {
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesScreen::bell() { beep(); }

void CursesScreen::resumeModes() {
  if (!ended_) reset_prog_mode();
}

std::string CursesScreen::restoreBytes() const {
  std::string bytes = capability("sgr0") + capability("cnorm");
  const std::string leave = capability("rmcup");
  if (!leave.empty()) return bytes + leave;
  // No alternate screen: the picture stays, and the shell's prompt goes
  // on the line below it.
  if (const char* move = tigetstr("cup"); move != nullptr && move != reinterpret_cast<const char*>(-1))
    bytes += withoutPadding(tiparm(move, LINES - 1, 0));
  return bytes + "\r\n";
}

std::string CursesScreen::clearBytes() const { return capability("clear"); }

std::string CursesScreen::typeName() const { return termname(); }

void CursesScreen::end() {
  if (ended_ || screen_ == nullptr) return;
  ended_ = true;
  endwin();
}

}  // namespace platform::terminal
