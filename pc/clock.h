#pragma once
// The clock every wait of the hosts and the printer is timed on, and the
// form the system's timed waits take their time-outs in.
#include <time.h>

#include <algorithm>

namespace platform {

// Monotonic seconds: never set back, and counted from no particular time.
inline double monotonicSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A span of seconds as ppoll(2) and nanosleep(2) take it; one already past
// is none.
inline timespec toTimespec(double seconds) {
  seconds = std::max(0.0, seconds);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = std::min(999999999L, static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9));
  return ts;
}

}  // namespace platform
