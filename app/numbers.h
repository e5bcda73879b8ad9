#pragma once
// A number of the shared state used as a row, column, colour, index or
// pixel: the nearest whole number, a half going to the even neighbour, as
// the PC's BASIC converts them.
#include <cmath>

#include "pc/run_error.h"

namespace runa {

// The nearest whole number, a half to the even neighbour, without the
// maths library (loading it cost the terminal program a third of a
// megabyte of memory for this alone): a float of 2^23 or more is whole
// already; below that, adding 2^23 and taking it away again leaves it
// rounded as the processor rounds, to the nearest, a half to the even
// neighbour. The sum is kept as a float, which a processor that computes
// more precisely (x87) would otherwise skip; infinities and NaN stay
// what they are.
inline float nearestEven(float value) {
  constexpr float kWhole = 8388608.0f;  // 2^23
  if (!(std::fabs(value) < kWhole)) return value;
  const float shift = std::signbit(value) ? -kWhole : kWhole;
  const volatile float sum = value + shift;
  return std::copysign(sum - shift, value);
}

// For integer receivers (-32768..32767).
inline int rnd(float value) {
  const float r = nearestEven(value);
  if (!(r >= -32768.0f && r <= 32767.0f)) platform::raiseError(platform::err::kOverflow);
  return static_cast<int>(r);
}

// For long receivers such as record numbers.
inline long rndl(float value) {
  const float r = nearestEven(value);
  if (!(r >= -2147483648.0f && r < 2147483648.0f)) platform::raiseError(platform::err::kOverflow);
  return static_cast<long>(r);
}

}  // namespace runa
