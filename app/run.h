#pragma once
// One run of the program on a host: the machine switched on, the shared
// state cleared, `main` entered; the exit status comes back.
#include <filesystem>
#include <string>

#include "pc/host.h"

namespace runa {

// `report`, when given, receives the error trap's one-line report (CP866),
// empty after a normal end.
int run(platform::Host& host, const std::filesystem::path& directory = ".",
        std::string* report = nullptr);

}  // namespace runa
