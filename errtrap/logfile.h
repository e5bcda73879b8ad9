#pragma once
// The diagnostic log's name, which hosts that keep the log themselves (the
// web page) take from here, and the shape of its records, by which the
// data tool reads them back.
#include <string>
#include <string_view>

namespace runa {

inline constexpr std::string_view kLogName = "runa-!!!.err";

// A record's lines, the first and the last but one 80 times the byte 254;
// lines 21 to 45 hold the 80 character bytes of the screen's rows 1 to 25.
inline constexpr int kRecordLines = 49;
inline constexpr int kScreenCopyFirst = 21, kScreenCopyLast = 45;
inline constexpr std::size_t kRecordWidth = 80;
inline std::string recordBar() { return std::string(kRecordWidth, static_cast<char>(254)); }

}  // namespace runa
