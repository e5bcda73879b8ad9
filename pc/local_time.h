#pragma once
// The date and time that a host on a real system gives the PC: the
// system's own, in its local time zone.
#include "pc/host.h"

namespace platform {

LocalTime systemLocalTime();

}  // namespace platform
