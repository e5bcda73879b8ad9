#pragma once
// The host on a text terminal: the machine's frames drawn with ncursesw,
// the keyboard read and decoded from the terminal's own bytes, the bell
// for the speaker, and the terminal left as it was found on every way out.
#include <termios.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/display_memory.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "hosts/terminal/curses_screen.h"
#include "hosts/terminal/image_detect.h"
#include "hosts/terminal/image_frame.h"
#include "hosts/terminal/terminal_answers.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/signals.h"

namespace platform::terminal {

// Raised by the constructor when there is no terminal to run on; whoever
// started the host tells the user in the program's words.
struct NoTerminal : std::exception {
  enum class Reason {
    NotATerminal,  // standard input or output is not a terminal
    NoModes,       // the terminal's modes cannot be read
    UnknownType,   // the terminal type is not known, or cannot place text
  };
  explicit NoTerminal(Reason r) : reason(r) {}
  const char* what() const noexcept override { return "no terminal to run on"; }
  Reason reason;
};

class TerminalHost : public Host {
 public:
  struct Options {
    // Draws the whole screen again for every frame instead of only what
    // changed. Only the benchmark's own build of the program sets it, as
    // the yardstick the real host is measured against.
    bool naive = false;
    // How fast the program's clock (now(), and the deadlines of its waits)
    // runs against the real one. Only the tests' own build of the program
    // sets it, so that they need not sit through the opening picture's and
    // the farewell's real seconds; the host's own timing (the terminal's
    // answers, the Esc wait, the pace of images) stays on the real clock.
    // The printer's time-out is the PC's, so it runs on the program's clock.
    double clockRate = 1;
    // The program's words, which the host shows but does not make up: the
    // line shown instead of the text screen in a terminal of the given size
    // too small for it (none: the terminal stays blank), and the title of
    // each print job on the system's print queue.
    std::function<std::u32string(int columns, int rows)> tooSmall;
    std::string jobTitle;
    // The line shown instead of any screen in a terminal that reports a
    // size larger than any screen has, given that size and the largest.
    std::function<std::u32string(int columns, int rows, int largestColumns, int largestRows)> tooLarge;
  };

  TerminalHost() : TerminalHost(Options{}) {}
  explicit TerminalHost(Options options);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void present(const DisplayMemory& memory, Mode mode) override;
  void pollKeys(Keyboard& keyboard) override;
  void waitInput(Keyboard& keyboard, std::optional<double> deadline) override;
  // Monotonic seconds on the program's clock (see Options::clockRate).
  double now() override;
  LocalTime localTime() override;
  void beep() override;
  void tone(double, double) override {}  // a terminal has no speaker
  PrinterDevice& printer() override { return *printer_; }

  // Leaves the program's screen and gives the terminal back its modes;
  // the destructor does the same.
  void close();

  // No screen has more cells than this (a wall of 8K monitors in a small
  // font has fewer); a terminal that says it has shows only a notice, and
  // the memory for its cells is never asked for.
  static constexpr int kLargestColumns = 1000, kLargestRows = 500;

  // The exit status of a run whose terminal went away (as if hung up).
  static constexpr int kTerminalGone = 128 + 1;

 private:
  // Monotonic seconds of real time, the clock of the host's own waits.
  static double realTime();
  // One look at the terminal: waits at most `timeout` seconds (none: no
  // limit) for input or a wake-up, then takes whatever has arrived; whether
  // it moved a key into the buffer.
  bool service(std::optional<double> timeout, Keyboard& keyboard);
  // Reads what has arrived; false at end of input or an error on it.
  bool readSome(double at);
  void readInput(double at);
  // Decides held bytes whose time has come.
  void expireHeld(double at);
  void redrawAll();
  // Gives the screen library the terminal's size, or, for a size larger
  // than any screen has, the largest that the host draws.
  void fitScreen();
  void draw();
  bool deliver(Keyboard& keyboard);

  // The answers to the start-up queries, and what they bring.
  void takeAnswers(double at);
  bool awaitingSize(double at) const;
  void takeSize();
  bool terminalBehind(double at);
  void takeLastAnswers();
  void drawWhenTaken(double at);
  void pushKeyboardFlags();
  struct OwedAnswers {
    bool attributes = false;  // the device attributes answer
    int reports = 0;          // status reports
    double until = 0;         // when they stop counting, on the real clock
  };
  OwedAnswers owedAnswers() const;
  void publishOwedAnswers();
  void takeMargins();
  void takeRepeats();
  void takeErase(double at);
  std::string restoreBytes() const;
  void setInputModes();
  // Images of the graphics screen, where the terminal shows them.
  void chooseImages();
  bool showsPixels() const;
  void showImage(double at);
  void hideImage();
  void writeOut(std::string_view bytes);

  Options options_;
  int in_ = 0, out_ = 1;
  termios modes_{};
  // The keys come from another terminal than the screen's, whose modes
  // the host sets (setInputModes) and gives back itself.
  bool separateInput_ = false;
  termios inputModes_{};
  // The terminal gave no size and was asked for it; no answer yet.
  bool sizeAsked_ = false;
  std::optional<SignalGuard> signals_;
  std::optional<CursesScreen> screen_;
  TerminalAnswers answers_;
  // The start-up queries: when they went, whether their answers still
  // count, and whether the keyboard flags were pushed (and are to be
  // popped on the way out).
  double answersSentAt_ = 0;
  bool answersOpen_ = true;
  bool keyboardPushed_ = false;
  // Whether the terminal's answer about left and right margins has been
  // acted on, and whether the host turned their mode on (and is to turn
  // it off on the way out).
  bool marginsTaken_ = false;
  bool marginsTurnedOn_ = false;
  // Whether the terminal has been found not to erase in colour.
  bool eraseTaken_ = false;
  // The repeat probe went out and its reports are still to be read.
  bool repeatsAsked_ = false;
  // Frames wait for a terminal that reports its status to have taken the
  // one before: reports asked for (the start-up one included), when the
  // last went, and whether a newer frame waits.
  bool acknowledges_ = false;
  int statusAsked_ = 1;
  double askedAt_ = 0;
  bool framePending_ = false;
  KeyDecoder decoder_{[this](std::string_view sequence) { answers_.take(sequence); }};
  std::vector<KeyEvent> keys_;
  std::unique_ptr<PrinterDevice> printer_;

  // The frame as last presented, kept so that a resize can draw it again.
  bool shown_ = false;
  DisplayMemory memory_{};
  Mode mode_ = Mode::Text;
  // How the graphics screen goes out, and where its image stands.
  ImageOutput images_ = ImageOutput::Blocks;
  ImagePlacement placement_;
  // An image is on the terminal (drawn over the blank cells).
  bool imageShown_ = false;
  // The frame presented last has not gone out yet: it goes at this time,
  // when the terminal has had time for the one before.
  std::optional<double> imageDue_;
  double nextImage_ = 0;
  bool closed_ = false;
  // The size the terminal reports, and whether it is beyond the largest.
  int reportedColumns_ = 0, reportedRows_ = 0;
  bool tooLarge_ = false;
};

}  // namespace platform::terminal
