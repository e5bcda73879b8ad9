#pragma once
// Signals while the terminal is in the program's hands.
//
// A signal that ends the program (every signal whose default is to end the
// process: TERM, HUP, INT, QUIT, PIPE, the crash signals, USR1, ALRM, the
// real-time ones, ...) first puts the terminal back: a byte string prepared
// in advance is written with write(2) as far as the terminal takes it at
// once (one that has stopped reading gets none of it), the answers the
// terminal still owes to the program's questions are waited for (until they
// would no longer count) and taken, with whatever else has come in, so that
// none reaches the shell; the saved modes are set again, and the signal is
// raised once more with its default action,
// so the program ends with status 128 + the signal number. The file-size
// limit's signal (XFSZ) is ignored: the write that meets the limit fails,
// and the program reports that failure itself. A resize or a return from a
// stop only wakes the host through a pipe; the host redraws in its own time.
#include <termios.h>

#include <string_view>

namespace platform::terminal {

class SignalGuard {
 public:
  // `fd` is the terminal, `modes` what it is to be given back; `input` is
  // where the terminal's keys and answers come from.
  SignalGuard(int fd, const termios& modes, int input);
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // Readable when a resize or a continue has arrived.
  int wakeFd() const;
  // Empties the wake pipe; true when the screen must be drawn anew.
  bool takeRedraw();
  // True once after the program was continued from a stop: whoever
  // stopped it may have set the terminal's modes meanwhile.
  bool takeContinued();

  // The bytes that leave the program's screen. Safe to call while the
  // handlers may run: they see either the old or the new string.
  void setRestoreBytes(std::string_view bytes);
  // The answers the terminal still owes: whether its device attributes, and
  // how many status reports; `until` is when they stop counting (monotonic
  // seconds). Safe to call while the handlers may run.
  void setOwedAnswers(bool attributes, int statusReports, double until);
  // The terminal the keys come from, where it is not the one the screen is
  // on, and the modes it is to be given back.
  void setInputTerminal(int fd, const termios& modes);
  // A process group the program has started and is waiting for (0: none);
  // a signal that ends the program ends it too, so nothing is left behind.
  void setChildGroup(int group);
  // The screen has been left normally: a signal now has nothing to undo.
  void disarm();
};

}  // namespace platform::terminal
