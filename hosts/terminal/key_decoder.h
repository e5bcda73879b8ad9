#pragma once
// Turns the bytes a terminal sends into the keys of the PC keyboard.
//
// Terminals disagree on the sequences for the same key (xterm, the Linux
// console, tmux, screen, rxvt and PuTTY each have their own habits), and
// terminfo lists only one form per key, so every known form is decoded
// here from the raw bytes: CSI and SS3, with and without modifiers.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace platform::terminal {

// How long an Esc waits for the rest of a sequence before it counts as the
// Esc key (ncurses would wait a whole second). The filter of the terminal's
// answers holds bytes that may still be a key for as long.
inline constexpr double kEscapeWait = 0.035;

struct Decoded {
  enum class Kind {
    Key,         // `key`, taken from the first `length` bytes
    Nothing,     // the first `length` bytes mean no PC key: dropped
    Incomplete,  // the bytes may be the start of a longer sequence
  };
  Kind kind = Kind::Nothing;
  KeyEvent key{};
  std::size_t length = 0;
};

// Decodes the key at the start of `bytes` (which is not empty). With
// `final` set no more bytes will follow in time, so a lone Esc is the Esc
// key and Esc before one character is Alt with that character.
Decoded decodeKey(std::string_view bytes, bool final = false);

// The decoder of one input stream: bytes in as they arrive, keys out.
class KeyDecoder {
 public:
  // Bytes that arrived at time `now`; whole keys are appended to `out`.
  void feed(std::string_view bytes, double now, std::vector<KeyEvent>& out);
  // When the bytes held back must be decided, if any are held back.
  std::optional<double> deadline() const;
  // Decides the held-back bytes once their deadline has passed.
  void expire(double now, std::vector<KeyEvent>& out);

 private:
  void drain(bool final, std::vector<KeyEvent>& out);

  std::string pending_;
  double since_ = 0;
};

}  // namespace platform::terminal
