#include "errtrap/number_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace runa {

std::string numberform(float value) {
  std::string out(1, std::signbit(value) && value != 0 ? '-' : ' ');
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0) return out + "0 ";
  if (!std::isfinite(magnitude)) return out + "1.701412E+38 ";  // the largest single

  // Seven significant digits and the decimal exponent of the first one.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", magnitude);
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  const int exponent = std::atoi(buffer + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  const int integerDigits = exponent >= 0 ? exponent + 1 : 0;
  const int leadingZeros = exponent < 0 ? -exponent - 1 : 0;
  const int fractionDigits = std::max(0, count - exponent - 1);
  const bool fixed = exponent >= 0 ? integerDigits <= 7 : leadingZeros + count <= 7;

  if (fixed) {
    if (exponent >= 0) {
      std::string whole = digits.substr(0, std::min(count, integerDigits));
      whole.append(static_cast<std::size_t>(std::max(0, integerDigits - count)), '0');
      out += whole;
      if (fractionDigits > 0) out += "." + digits.substr(static_cast<std::size_t>(integerDigits));
    } else {
      out += "." + std::string(static_cast<std::size_t>(leadingZeros), '0') + digits;
    }
  } else {
    out += digits.substr(0, 1);
    if (count > 1) out += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += tail;
  }
  return out + " ";
}

}  // namespace runa
