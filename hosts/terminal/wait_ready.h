#pragma once
// The one wait for a descriptor that the terminal host, the printer and
// the spooler share: blocked in ppoll(2), never spinning, with the signals
// that interrupt it waited through.
#include <optional>

namespace platform {

// Waits until `fd` is ready for `events` (poll(2) flags) or `deadline` (on
// monotonicSeconds()) passes; with no deadline, for as long as it takes.
// True when it is ready.
bool waitReady(int fd, short events, std::optional<double> deadline);

}  // namespace platform
