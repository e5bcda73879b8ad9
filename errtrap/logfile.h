#pragma once
// The diagnostic log's name, which hosts that keep the log themselves (the
// web page) take from here.
#include <string_view>

namespace runa {

inline constexpr std::string_view kLogName = "runa-!!!.err";

}  // namespace runa
