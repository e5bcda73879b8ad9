#pragma once
// How the PC's BASIC prints a single-precision number: a sign or a blank,
// the digits, one trailing blank; the general form with up to seven
// significant digits for large or fractional values.
#include <string>

namespace runa {

std::string numberform(float value);

}  // namespace runa
