#pragma once
// A number of the shared state used as a row, column, colour, index or
// pixel: the nearest whole number, a half going to the even neighbour, as
// the PC's BASIC converts them.
#include <cmath>

#include "pc/run_error.h"

namespace runa {

// For integer receivers (-32768..32767).
inline int rnd(float value) {
  const float r = std::nearbyintf(value);  // default rounding: half to even
  if (!(r >= -32768.0f && r <= 32767.0f)) platform::raiseError(platform::err::kOverflow);
  return static_cast<int>(r);
}

// For long receivers such as record numbers.
inline long rndl(float value) {
  const float r = std::nearbyintf(value);
  if (!(r >= -2147483648.0f && r < 2147483648.0f)) platform::raiseError(platform::err::kOverflow);
  return static_cast<long>(r);
}

}  // namespace runa
