#pragma once
// Turns the bytes a terminal sends into the keys of the PC keyboard.
//
// Terminals disagree on the sequences for the same key (xterm, the Linux
// console, tmux, screen, rxvt and PuTTY each have their own habits), and
// terminfo lists only one form per key, so every known form is decoded
// here from the raw bytes: CSI and SS3, with and without modifiers.
//
// The bytes are cut where a terminal cuts them: a control sequence runs to
// its final byte and a string (OSC, DCS, APC, PM, SOS) to its terminator,
// whatever their length. What is no key (a report, a terminal's answer, a
// mouse report) goes whole, and none of its bytes is ever typed.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace platform::terminal {

// How long an Esc waits for the rest of a sequence before it counts as the
// Esc key (ncurses would wait a whole second). A terminal writes a key's
// sequence at once, and the rest comes with its Esc in the same read: in
// a pseudo-terminal, under tmux and screen and over ssh with 50 ms each
// way, loaded or not, never a byte later (bench/esc_arrival.cpp). The wait
// is for a line that brings the bytes one by one: at 9,600 baud the rest
// of the longest usual sequence (ESC ESC [ 2 1 ; 5 ~) takes 7.3 ms.
inline constexpr double kEscapeWait = 0.008;

// How long the rest of a sequence that can be no key (the head of a
// terminal's answer, a string) is waited for, from its first byte: a
// terminal that never finishes one swallows the keys after it no longer.
inline constexpr double kSequenceWait = 1.0;

// What the modifier parameter's bits mean. Both give Shift 1, Alt 2 and
// Ctrl 4; xterm gives 8 to Meta; kitty's keyboard protocol gives 8 to
// Super and adds Hyper 16, Meta 32 and the lock keys, Caps 64 and Num 128.
enum class ModifierBits { Xterm, Kitty };

struct Decoded {
  enum class Kind {
    Key,         // `key`, taken from the first `length` bytes
    Sequence,    // the first `length` bytes are a whole control sequence
                 // or string that is no key (a report, an answer)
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
Decoded decodeKey(std::string_view bytes, bool final = false, ModifierBits bits = ModifierBits::Xterm);

// The decoder of one input stream: bytes in as they arrive, keys out.
// Every whole control sequence or string that is no key goes to
// `sequences` (where given), a long one as its first bytes and its end.
class KeyDecoder {
 public:
  using Sequences = std::function<void(std::string_view)>;
  explicit KeyDecoder(Sequences sequences = {});

  // Bytes that arrived at time `now`; whole keys are appended to `out`.
  // Held bytes whose time was up before these came are decided first.
  void feed(std::string_view bytes, double now, std::vector<KeyEvent>& out);
  // When the bytes held back must be decided, if any are held back.
  std::optional<double> deadline() const;
  // Decides the held-back bytes whose deadline has passed; each waits
  // from its own first byte's arrival.
  void expire(double now, std::vector<KeyEvent>& out);
  // How the terminal gives modifiers from now on.
  void useModifiers(ModifierBits bits) { bits_ = bits; }

 private:
  void drain(std::vector<KeyEvent>& out);
  void take(const Decoded& d, std::vector<KeyEvent>& out);
  void erase(std::size_t length);
  void compact();

  struct Arrival {
    std::size_t at;  // where in pending_ the bytes of one read begin
    double time;
  };
  Sequences sequences_;
  ModifierBits bits_ = ModifierBits::Xterm;
  std::string pending_;
  std::vector<Arrival> arrivals_;
};

}  // namespace platform::terminal
