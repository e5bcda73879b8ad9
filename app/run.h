#pragma once
// One run of the program on a host: the machine switched on, the shared
// state cleared, `main` entered; the exit status comes back.
#include <filesystem>

#include "platform/host.h"

namespace runa {

int run(platform::Host& host, const std::filesystem::path& directory = ".");

}  // namespace runa
