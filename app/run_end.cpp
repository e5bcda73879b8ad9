#include "app/run_end.h"

#include "pc/run_error.h"

namespace runa {

std::string_view errorMeaning(int number) {
  namespace err = platform::err;
  switch (number) {
    case err::kIllegalFunctionCall: return "illegal function call";
    case err::kOverflow: return "overflow";
    case err::kOutOfMemory: return "out of memory";
    case err::kSubscriptOutOfRange: return "subscript out of range";
    case err::kOutOfStringSpace: return "out of string space";
    case err::kDeviceTimeout: return "printer time-out";
    case err::kDeviceFault: return "printer fault";
    case err::kOutOfPaper: return "printer out of paper";
    case err::kInternal: return "internal error";
    case err::kDeviceIo: return "device I/O error";
    case err::kDiskFull: return "disk full";
    case err::kBadRecordNumber: return "bad record number";
    case err::kDeviceUnavailable: return "no printer";
    case err::kPermissionDenied: return "permission denied";
    case err::kDiskNotReady: return "disk not ready";
    case err::kDiskMedia: return "disk media error";
    case err::kPathAccess: return "path or file access error";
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
