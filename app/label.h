#pragma once
// Failure line numbers: a procedure takes its own label on entry and gives
// the caller's back on a normal return. When a failure unwinds it, the
// label of the failing place is kept for the error trap.
#include <exception>

#include "app/state.h"

namespace runa {

class Procedure {
 public:
  explicit Procedure(int ownLabel) : saved_(state.erl), unwinding_(std::uncaught_exceptions()) {
    state.erl = ownLabel;
  }
  ~Procedure() {
    if (std::uncaught_exceptions() == unwinding_) state.erl = saved_;
  }
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;

 private:
  int saved_;
  int unwinding_;
};

// A line label inside a procedure.
inline void label(int number) { state.erl = number; }

}  // namespace runa
