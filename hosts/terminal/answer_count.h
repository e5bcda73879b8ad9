#pragma once
// Counting, byte by byte, the terminal's answers that close what it owes
// the host: status reports (ESC [ 0 n) and device attributes (ESC [ ? ... c).
// Plain integers only, and no allocation: it runs inside a signal handler.
#include <cstddef>

namespace platform::terminal {

class AnswerCount {
 public:
  void feed(const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) step(static_cast<unsigned char>(bytes[i]));
  }
  int statusReports() const { return statusReports_; }
  int attributes() const { return attributes_; }

 private:
  void step(unsigned char byte) {
    if (byte == 0x1b) {
      state_ = State::Esc;
      return;
    }
    switch (state_) {
      case State::Ground:
        return;
      case State::Esc:
        state_ = byte == '[' ? State::Csi : State::Ground;
        first_ = 0;
        parameters_ = 0;
        return;
      case State::Csi:
        if (byte >= 0x20 && byte <= 0x3f) {
          if (parameters_++ == 0) first_ = byte;
          return;
        }
        if (byte >= 0x40 && byte <= 0x7e) {
          if (byte == 'n' && parameters_ == 1 && first_ == '0') ++statusReports_;
          if (byte == 'c' && first_ == '?') ++attributes_;
        }
        state_ = State::Ground;
        return;
    }
  }

  enum class State { Ground, Esc, Csi };
  State state_ = State::Ground;
  unsigned char first_ = 0;
  std::size_t parameters_ = 0;
  int statusReports_ = 0, attributes_ = 0;
};

}  // namespace platform::terminal
