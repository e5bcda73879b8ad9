#pragma once
// The run-time error an operation raises, for tests of error numbers.
#include <functional>

#include "pc/run_error.h"

namespace runatest {

// The error number `f` raised, or 0 when it raised none.
inline int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::RunError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace runatest
