#include "hosts/terminal/wait_ready.h"

#include <poll.h>

#include <cerrno>

#include "pc/clock.h"

namespace platform {

bool waitReady(int fd, short events, std::optional<double> deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    timespec ts{};
    if (deadline) ts = toTimespec(*deadline - monotonicSeconds());
    const int ready = ::ppoll(&p, 1, deadline ? &ts : nullptr, nullptr);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace platform
