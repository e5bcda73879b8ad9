#pragma once
// A second reading of a 4-character number field, written another way
// round from the program's reader so that the two can be compared: the
// blanks are taken out first, then the sign and digits at the front of what
// is left make the number.
#include <string>
#include <string_view>

namespace fuzzref {

inline long numberField(std::string_view field) {
  std::string packed;
  for (const char ch : field)
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') packed += ch;
  long sign = 1;
  std::string_view rest = packed;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    sign = rest.front() == '-' ? -1 : 1;
    rest.remove_prefix(1);
  }
  long value = 0;
  for (const char ch : rest) {
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
  }
  return sign * value;
}

// The values four characters can spell: "-999" up to "9999".
inline constexpr long kFieldMin = -999;
inline constexpr long kFieldMax = 9999;

}  // namespace fuzzref
