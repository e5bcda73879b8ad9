#pragma once
// Run-time errors of the emulated PC. Every operation that can fail throws
// one, carrying the PC's error number; nothing is returned as a code.
#include <exception>
#include <string>

namespace platform {

struct RunError : std::exception {
  explicit RunError(int n) : number(n) {}
  const char* what() const noexcept override { return "run-time error"; }
  int number;
};

[[noreturn]] inline void raiseError(int number) { throw RunError(number); }

// Thrown to end the program run with an exit status; the host that started
// the run catches it. Not an error, so it derives from nothing the error
// trap catches.
struct ProgramExit {
  int status;
  // What the error trap reported on the screen (CP866), for a host that
  // must repeat it once the user's own screen is back.
  std::string report = {};
  // The error that kept the trap from writing its record to the log, 0
  // when the record was written (or no trap ran).
  int logFailure = 0;
};

namespace err {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
// Any failure that no other number describes (a fault of the program
// itself rather than of the machine).
inline constexpr int kInternal = 51;
inline constexpr int kDeviceIo = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMedia = 72;
inline constexpr int kPathAccess = 75;
}  // namespace err

}  // namespace platform
