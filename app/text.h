#pragma once
// The program's own texts are written in UTF-8 in the source and kept in
// CP866, as the PC's screen and files expect them.
#include <string>
#include <string_view>

#include "pc/cp866.h"
#include "pc/run_error.h"

namespace runa {

inline std::string dos(std::string_view utf8) {
  auto bytes = platform::cp866::fromUtf8(utf8);
  if (!bytes) platform::raiseError(platform::err::kInternal);
  return *std::move(bytes);
}

}  // namespace runa
