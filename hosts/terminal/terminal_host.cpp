#include "hosts/terminal/terminal_host.h"

#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>

#include <algorithm>
#include <utility>

#include "pc/clock.h"
#include "pc/local_time.h"
#include "hosts/terminal/lp_printer.h"
#include "pc/run_error.h"
#include "hosts/terminal/background_erase.h"
#include "hosts/terminal/block_mapper.h"
#include "hosts/terminal/frame.h"
#include "hosts/terminal/frame_pacing.h"
#include "hosts/terminal/image_kitty.h"
#include "hosts/terminal/image_layout.h"
#include "hosts/terminal/image_sixel.h"
#include "hosts/terminal/keyboard_protocol.h"
#include "hosts/terminal/repeats.h"
#include "hosts/terminal/wait_ready.h"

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
  int xPixels = 0, yPixels = 0;  // 0 where the terminal does not say
};

// Whether two descriptors lead to the same terminal.
bool sameTerminal(int a, int b) {
  struct stat first {}, second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

// The modes the screen library gives the terminal it draws on, for the
// input side of another one: each byte at once, nothing echoed, no signal
// and no translation from any key.
termios rawInput(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

std::optional<Size> terminalSize(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  return Size{ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

// Image frames go out at most this often, and no faster than a terminal
// takes in their bytes: the machine presents a drawing up to 150 times a
// second, a sixel frame of the whole screen is tens of kilobytes, and a
// terminal that falls behind on pictures falls behind on keys too. The
// frame a drawing ends on always goes out, at its turn.
constexpr double kImageInterval = 1.0 / 30;
// A terminal that has not answered a status report for this long is taken
// to have stopped answering them (a slow line takes a whole screen in well
// under it).
constexpr double kTakeWait = 2.0;
constexpr double kImageBytesPerSecond = 2e6;

}  // namespace

TerminalHost::TerminalHost(Options options) : options_(std::move(options)) {
  if (!::isatty(in_) || !::isatty(out_)) throw NoTerminal(NoTerminal::Reason::NotATerminal);
  if (::tcgetattr(out_, &modes_) != 0) throw NoTerminal(NoTerminal::Reason::NoModes);
  // The keys may come from another terminal than the one the screen is on
  // (the output sent elsewhere): the screen library sets up only the one
  // it draws on, so the host sets up the other's input itself.
  separateInput_ = !sameTerminal(in_, out_);
  if (separateInput_ && ::tcgetattr(in_, &inputModes_) != 0) throw NoTerminal(NoTerminal::Reason::NoModes);
  // The handlers go in before ncurses starts, so that ncurses leaves
  // resizing and ending signals to the host.
  signals_.emplace(out_, modes_, in_);
  if (separateInput_) signals_->setInputTerminal(in_, inputModes_);
  auto printer = std::make_unique<LpPrinter>(options_.jobTitle, "/dev/lp0", "lp", kPrinterTimeout / options_.clockRate);
  // A signal that ends the program ends a spooler still at work too.
  printer->onSpooler([this](int group) {
    if (signals_) signals_->setChildGroup(group);
  });
  printer_ = std::move(printer);
  chooseUtf8();
  try {
    // ncurses would take a size no screen has (65535 x 65535) and ask for
    // the memory of its cells; it starts at its own idea of the size then,
    // and the host gives it the largest it draws.
    const auto size = terminalSize(out_);
    screen_.emplace(stdout, stdin, !size || (size->columns <= kLargestColumns && size->rows <= kLargestRows));
  } catch (const std::runtime_error&) {
    // The screen library may have set its modes before it gave up.
    ::tcsetattr(out_, TCSANOW, &modes_);
    signals_.reset();
    throw NoTerminal(NoTerminal::Reason::UnknownType);
  }
  setInputModes();
  fitScreen();
  signals_->setRestoreBytes(restoreBytes());
  // The terminal is asked once what it can do; the first frame does not
  // wait for its answers (block characters and the Esc wait serve until
  // they come, and a terminal that never answers costs nothing).
  // A terminal the keys do not come from is asked nothing: its answers
  // would wait in its own input, which nobody reads, for its shell.
  if (separateInput_) answersOpen_ = false;
  answersSentAt_ = realTime();
  publishOwedAnswers();
  if (separateInput_) return;
  // Whether the terminal repeats characters right is tried on a screen
  // of known size (the probe's reports must not come from the first row,
  // where they read as a key); elsewhere the writer repeats nothing. The
  // first frame does not wait for its answers either.
  const auto size = terminalSize(out_);
  const bool probe = screen_->promisesRepeats() && size && size->rows >= kRepeatProbeRows;
  std::string queries = startQueriesFor(screen_->typeName(), screen_->colours(), probe ? kRepeatProbe : "");
  repeatsAsked_ = probe && queries.starts_with(kRepeatProbe);
  for (int i = 0; repeatsAsked_ && i < kRepeatProbeReports; ++i) answers_.expectCursorReport();
  // A terminal that gives no size (0 x 0, as a serial line or some ptys
  // do) is asked for it, and the first frame waits for the answer: the
  // terminfo entry's size is only a guess, and a wrong one would show the
  // notice for a screen too small. Its answer comes before the device
  // attributes, which end the queries.
  if (!size) {
    sizeAsked_ = true;
    answers_.expectCursorReport();
    queries.insert(0, kSizeQuery);
  }
  writeOut(queries);
}

// Whether the first frame still waits for the size a terminal without one
// was asked for.
bool TerminalHost::awaitingSize(double at) const {
  return sizeAsked_ && answers_.answers().cursors.empty() && awaitingAnswers(answers_, answersSentAt_, at);
}

// The size the terminal told, once it has: the screen takes it.
void TerminalHost::takeSize() {
  if (!sizeAsked_ || answers_.answers().cursors.empty()) return;
  sizeAsked_ = false;
  const auto place = answers_.answers().cursors.front();
  reportedColumns_ = place.column;
  reportedRows_ = place.row;
  tooLarge_ = place.column > kLargestColumns || place.row > kLargestRows;
  screen_->resize(std::min(place.column, kLargestColumns), std::min(place.row, kLargestRows));
  chooseImages();
}

// The answers the terminal still owes, and until when they count: the
// device attributes while the start-up answers are awaited, the status
// reports asked since the last that came while the terminal is taken to
// answer them.
TerminalHost::OwedAnswers TerminalHost::owedAnswers() const {
  OwedAnswers owed;
  owed.attributes = answersOpen_ && !answers_.settled();
  owed.reports = acknowledges_ ? std::max(0, statusAsked_ - answers_.answers().statusReports) : 0;
  if (owed.attributes) owed.until = answersSentAt_ + kAnswerWait;
  if (owed.reports > 0) owed.until = std::max(owed.until, askedAt_ + kTakeWait);
  return owed;
}

// Tells the signal handlers what answers are owed; told before a question
// goes out, so that a signal never misses an answer on its way.
void TerminalHost::publishOwedAnswers() {
  const OwedAnswers owed = owedAnswers();
  signals_->setOwedAnswers(owed.attributes, owed.reports, owed.until);
}

void TerminalHost::setInputModes() {
  if (!separateInput_) return;
  const termios raw = rawInput(inputModes_);
  ::tcsetattr(in_, TCSANOW, &raw);
}

// Acts on the answers to the start-up queries as they come in: the keyboard
// protocol at once, the way of showing pictures once the terminal has said
// all it will (or the wait for it is over).
void TerminalHost::takeAnswers(double at) {
  if (!answersOpen_) return;
  // A terminal that reports its status says by its report when it has
  // taken a frame.
  if (answers_.answers().statusReports > 0) acknowledges_ = true;
  if (answers_.answers().keyboardFlags && !keyboardPushed_) {
    // A terminal that speaks kitty's keyboard protocol gives modifiers its
    // way, with or without the flags pushed.
    decoder_.useModifiers(ModifierBits::Kitty);
    pushKeyboardFlags();
  }
  takeMargins();
  takeRepeats();
  takeErase(at);
  if (awaitingAnswers(answers_, answersSentAt_, at)) return;
  answersOpen_ = false;
  publishOwedAnswers();
  const ImageOutput before = images_;
  chooseImages();
  if (images_ != before && shown_) draw();
}

void TerminalHost::pushKeyboardFlags() {
  // The pop is in the restore bytes before the push goes out, so that a
  // signal during the write (which waits while the terminal is behind)
  // still undoes it; signals stay open, or a terminal that stopped reading
  // would keep the program from ending. Should the push never arrive, the
  // pop finds an empty stack, which only resets flags the program never
  // changed.
  keyboardPushed_ = true;
  signals_->setRestoreBytes(restoreBytes());
  writeOut(kKeyboardPush);
}

// A terminal that keeps left and right margins scrolls part of each row,
// which moves a window's text without its frame: their mode goes on if it
// is off (the way out turns it off again, like the keyboard flags), and
// the writer uses them. Written at once, before the frame that uses them.
void TerminalHost::takeMargins() {
  const std::optional<int> mode = answers_.answers().marginsMode;
  if (marginsTaken_ || !mode) return;
  marginsTaken_ = true;
  if (*mode != 1 && *mode != 2 && *mode != 3) return;
  if (*mode == 2) {
    marginsTurnedOn_ = true;
    signals_->setRestoreBytes(restoreBytes());
    writeOut(kMarginsOn);
  }
  screen_->useMargins(true);
}

// The runs the terminal repeated right in the probe are repeated from the
// next frame on. Reports that have not come while the answers count (the
// device attributes, asked last, end them) leave the writer repeating
// nothing.
void TerminalHost::takeRepeats() {
  if (!repeatsAsked_) return;
  if (const auto reach = repeatsFrom(answers_.answers().cursors)) {
    repeatsAsked_ = false;
    screen_->useRepeats(*reach);
  }
}

// A terminal that said it does not erase in colour, whatever its entry
// says, gets blanks written as spaces from now on: the first frame went
// out before its answer, and the blanks that it erased are drawn again at
// once (a terminal that keeps its entry's word costs nothing more).
void TerminalHost::takeErase(double at) {
  if (eraseTaken_ || erasesInColour(answers_.answers())) return;
  eraseTaken_ = true;
  screen_->useBackgroundErase(false);
  if (!shown_) return;
  if (terminalBehind(at) || awaitingSize(at)) {
    framePending_ = true;
    return;
  }
  framePending_ = false;
  draw();
}

// What a signal writes to give the terminal back: the image taken away
// (kitty keeps it over the shell otherwise, a sixel image is cleared with
// the screen under it), the keyboard flags popped while still on the
// program's screen (each screen keeps its own), then the screen left.
std::string TerminalHost::restoreBytes() const {
  std::string bytes;
  if (images_ == ImageOutput::Kitty) bytes += kittyDelete();
  if (images_ == ImageOutput::Sixel) bytes += screen_->clearBytes();
  if (keyboardPushed_) bytes += kKeyboardPop;
  if (marginsTurnedOn_) bytes += kMarginsOff;
  return bytes + screen_->restoreBytes();
}

void TerminalHost::chooseImages() {
  const auto size = terminalSize(out_);
  CellPixels cell = size ? cellFromWindow(size->columns, size->rows, size->xPixels, size->yPixels) : CellPixels{};
  if (!cell.known()) cell = answers_.answers().cell;
  images_ = answersOpen_ ? ImageOutput::Blocks : chooseImageOutput(answers_.answers(), cell);
  const int columns = screen_->columns(), rows = screen_->rows();
  switch (images_) {
    case ImageOutput::Sixel:
      placement_ = placeSixel(columns, rows, cell, kSixelLimit);
      break;
    case ImageOutput::Kitty:
      placement_ = placeKitty(columns, rows, cell);
      break;
    case ImageOutput::Blocks:
      placement_ = {};
      break;
  }
  signals_->setRestoreBytes(restoreBytes());
}

bool TerminalHost::showsPixels() const {
  return !tooLarge_ && mode_ == Mode::Graphics && images_ != ImageOutput::Blocks && placement_.fits();
}

void TerminalHost::showImage(double at) {
  if (at < nextImage_) {
    imageDue_ = nextImage_;
    return;
  }
  imageDue_.reset();
  // Over cells the screen library has drawn blank, after its update, so
  // that it never draws over the image; each frame covers the last one
  // where it stands.
  const std::string bytes = images_ == ImageOutput::Sixel
                                ? imageAt(placement_, encodeSixel(memory_, placement_.width, placement_.height))
                                : imageAt(placement_, encodeKitty(memory_, placement_));
  writeOut(bytes);
  imageShown_ = true;
  // Counted from the end of the write (which waits while the terminal is
  // behind), so that however long a frame takes to make, frames presented
  // back to back never go out back to back.
  nextImage_ = realTime() + std::max(kImageInterval, static_cast<double>(bytes.size()) / kImageBytesPerSecond);
}

// Takes the image off the terminal. A kitty image is deleted; a sixel image
// lies in the terminal's cells, so the next update repaints all of them.
void TerminalHost::hideImage() {
  imageDue_.reset();
  if (!imageShown_) return;
  imageShown_ = false;
  if (images_ == ImageOutput::Kitty) writeOut(kittyDelete());
  else screen_->repaintAll();
}

void TerminalHost::writeOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(out_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitReady(out_, POLLOUT, std::nullopt);
      continue;
    }
    // A terminal that has gone away is noticed on the input side.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

TerminalHost::~TerminalHost() { close(); }

void TerminalHost::close() {
  if (closed_) return;
  closed_ = true;
  if (screen_) {
    takeLastAnswers();
    // The newest frame still goes out, however far behind the terminal is:
    // without an alternate screen (the Linux console) it is the picture
    // that stays.
    if (framePending_) {
      framePending_ = false;
      draw();
    }
    // The image goes before the screen is left: kitty would keep it over
    // the shell, and a sixel image is cleared with the cells under it
    // (which need not be drawn again just before they are left).
    if (imageShown_ && images_ == ImageOutput::Sixel) writeOut(screen_->clearBytes());
    if (images_ == ImageOutput::Kitty) writeOut(kittyDelete());
    // On the program's screen still: the flags pushed there are popped there.
    if (keyboardPushed_) writeOut(kKeyboardPop);
    if (marginsTurnedOn_) writeOut(kMarginsOff);
    screen_->end();
    screen_.reset();
  }
  ::tcsetattr(out_, TCSANOW, &modes_);
  if (separateInput_) ::tcsetattr(in_, TCSANOW, &inputModes_);
  if (signals_) {
    signals_->disarm();
    signals_.reset();
  }
}

void TerminalHost::present(const DisplayMemory& memory, Mode mode) {
  if (closed_) return;
  memory_ = memory;
  mode_ = mode;
  shown_ = true;
  // On a slow line the terminal is given the newest screen once it has
  // taken the last, never a queue of the screens in between.
  if (terminalBehind(realTime()) || awaitingSize(realTime())) {
    framePending_ = true;
    return;
  }
  framePending_ = false;
  draw();
}

void TerminalHost::draw() {
  const bool pixels = showsPixels();
  if (!pixels) hideImage();
  // Under an image the cells stay blank: what the screen library draws
  // there would show through or over it.
  const int columns = screen_->columns(), rows = screen_->rows();
  const bool small = mode_ == Mode::Text ? !placeText(columns, rows).fits : !pictureReadable(columns, rows);
  const std::u32string notice = small && options_.tooSmall ? options_.tooSmall(columns, rows) : std::u32string();
  const Frame frame = tooLarge_ ? noticeFrame(columns, rows,
                                             options_.tooLarge ? options_.tooLarge(reportedColumns_, reportedRows_,
                                                                                   kLargestColumns, kLargestRows)
                                                               : std::u32string())
                    : pixels    ? Frame(columns, rows)
                                : composeFrame(memory_, mode_, columns, rows, notice);
  if (options_.naive) screen_->repaintAll();
  std::string bytes = screen_->update(frame);
  // A frame drawn on the way out asks for no report: its answer would
  // come once the terminal is the shell's again.
  if (acknowledges_ && !closed_ && !bytes.empty()) {
    bytes += kStatusQuery;
    ++statusAsked_;
    askedAt_ = realTime();
    publishOwedAnswers();
  }
  writeOut(bytes);
  if (pixels) showImage(realTime());
}

// Answers still on their way when the program ends would reach the shell
// once the terminal's modes are back (echoed, or typed at its prompt): the
// host waits for those it knows are coming, as long as they count (a
// terminal at the end of a long line answers late), and takes them.
void TerminalHost::takeLastAnswers() {
  for (;;) {
    const OwedAnswers owed = owedAnswers();
    if ((!owed.attributes && owed.reports == 0) || realTime() >= owed.until) return;
    if (!waitReady(in_, POLLIN, owed.until) || !readSome(realTime())) return;
  }
}

// Whether the terminal has still to take the last frame: its answer to
// the status report sent after it has not come. One that stops answering
// altogether gets its frames at once again.
bool TerminalHost::terminalBehind(double at) {
  if (!acknowledges_ || answers_.answers().statusReports >= statusAsked_) return false;
  if (at - askedAt_ < kTakeWait) return true;
  acknowledges_ = false;
  publishOwedAnswers();
  return false;
}

// The newest frame goes out once the terminal has taken the one before.
void TerminalHost::drawWhenTaken(double at) {
  if (framePending_ && !terminalBehind(at) && !awaitingSize(at)) {
    framePending_ = false;
    draw();
  }
}

void TerminalHost::fitScreen() {
  const auto size = terminalSize(out_);
  // Without one, the size the terminal told (or, until it has, the
  // terminfo entry's) stands.
  if (!size) {
    screen_->repaintAll();
    return;
  }
  reportedColumns_ = size->columns;
  reportedRows_ = size->rows;
  tooLarge_ = size->columns > kLargestColumns || size->rows > kLargestRows;
  screen_->resize(std::min(size->columns, kLargestColumns), std::min(size->rows, kLargestRows));
}

void TerminalHost::redrawAll() {
  // The image goes whole, and comes back at the new size and place at once.
  hideImage();
  nextImage_ = 0;
  fitScreen();
  chooseImages();
  if (shown_) draw();
  else writeOut(screen_->update(Frame(screen_->columns(), screen_->rows())));
  // What a larger window's frames took is free now; the allocator keeps
  // freed memory unless asked to give it back.
  ::malloc_trim(0);
}

bool TerminalHost::readSome(double at) {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n > 0) {
      // The terminal's answers are sequences that are no key: the decoder
      // hands them to answers_ whole, wherever they arrive.
      decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), at, keys_);
      publishOwedAnswers();
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
}

void TerminalHost::readInput(double at) {
  if (readSome(at)) return;
  // End of input or an error on it: the terminal has gone away, and the
  // run ends as it would on a hang-up.
  close();
  throw ProgramExit{kTerminalGone};
}

void TerminalHost::expireHeld(double at) { decoder_.expire(at, keys_); }

bool TerminalHost::service(std::optional<double> timeout, Keyboard& keyboard) {
  if (closed_) throw ProgramExit{kTerminalGone};
  pollfd fds[2] = {{in_, POLLIN, 0}, {signals_->wakeFd(), POLLIN, 0}};
  std::optional<timespec> ts;
  if (timeout) ts = toTimespec(*timeout);
  const int ready = ::ppoll(fds, 2, ts ? &*ts : nullptr, nullptr);
  if (ready < 0 && errno != EINTR) {
    close();
    throw ProgramExit{kTerminalGone};
  }
  if (ready > 0 && (fds[1].revents & POLLIN) && signals_->takeRedraw()) {
    // Modes first: keys typed after a continue must work at once; the
    // margins' mode, which a shell may have changed meanwhile, before the
    // frame that may use it.
    if (signals_->takeContinued()) {
      screen_->resumeModes();
      setInputModes();
      if (marginsTurnedOn_) writeOut(kMarginsOn);
    }
    redrawAll();
  }
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) readInput(realTime());
  if (ready > 0 && (fds[0].revents & POLLNVAL)) {
    close();
    throw ProgramExit{kTerminalGone};
  }
  expireHeld(realTime());
  takeSize();
  takeAnswers(realTime());
  drawWhenTaken(realTime());
  if (imageDue_ && realTime() >= *imageDue_) {
    if (showsPixels()) showImage(realTime());
    else imageDue_.reset();
  }
  return deliver(keyboard);
}

bool TerminalHost::deliver(Keyboard& keyboard) {
  const bool any = !keys_.empty();
  for (const KeyEvent& key : keys_) keyboard.push(key);
  keys_.clear();
  return any;
}

void TerminalHost::pollKeys(Keyboard& keyboard) { service(0.0, keyboard); }

// The host's own wake-ups (held bytes to decide, an image due) and its
// resizes are served inside the wait; only a key or the deadline ends it.
// The deadline is on the program's clock, the host's wake-ups on the real
// one.
void TerminalHost::waitInput(Keyboard& keyboard, std::optional<double> deadline) {
  std::optional<double> end;
  if (deadline) end = *deadline / options_.clockRate;
  for (;;) {
    const double t = realTime();
    std::optional<double> until = end;
    const std::optional<double> answersDue =
        answersOpen_ ? std::optional<double>(answersSentAt_ + kAnswerWait) : std::nullopt;
    const std::optional<double> frameDue = framePending_ ? std::optional<double>(askedAt_ + kTakeWait) : std::nullopt;
    for (const auto wake : {decoder_.deadline(), imageDue_, answersDue, frameDue})
      if (wake && (!until || *wake < *until)) until = wake;
    if (service(until ? std::optional<double>(*until - t) : std::nullopt, keyboard)) return;
    if (deadline && now() >= *deadline) return;
  }
}

double TerminalHost::now() { return realTime() * options_.clockRate; }

double TerminalHost::realTime() { return monotonicSeconds(); }

LocalTime TerminalHost::localTime() { return systemLocalTime(); }

void TerminalHost::beep() {
  if (!closed_) screen_->bell();
}

}  // namespace platform::terminal
