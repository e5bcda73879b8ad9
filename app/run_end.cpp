#include "app/run_end.h"

namespace runa {

std::string_view errorMeaning(int number) {
  switch (number) {
    case 5: return "illegal function call";
    case 6: return "overflow";
    case 7: return "out of memory";
    case 9: return "subscript out of range";
    case 14: return "out of string space";
    case 24: return "printer time-out";
    case 25: return "printer fault";
    case 27: return "printer out of paper";
    case 51: return "internal error";
    case 57: return "device I/O error";
    case 61: return "disk full";
    case 63: return "bad record number";
    case 68: return "no printer";
    case 70: return "permission denied";
    case 71: return "disk not ready";
    case 72: return "disk media error";
    case 75: return "path or file access error";
    default: return {};
  }
}

namespace {

std::string named(int number) {
  std::string text = "error " + std::to_string(number);
  const std::string_view meaning = errorMeaning(number);
  if (!meaning.empty()) text += " (" + std::string(meaning) + ")";
  return text;
}

}  // namespace

std::string shellQuoted(std::string_view path) {
  std::string quoted = "'";
  for (const char ch : path) {
    if (ch == '\'') quoted += "'\\''";
    else quoted += ch;
  }
  return quoted + "'";
}

std::string errorEndNotice(int error, int logFailure, const std::filesystem::path& log) {
  const std::string where = shellQuoted(log.string());
  std::string line = "RUNA stopped on run-time " + named(error);
  if (logFailure == 0) return line + "; its record is in " + where;
  return line + "; its record could not be written to " + where + ": " + named(logFailure);
}

}  // namespace runa
