#pragma once
// A string as JSON writes it, for what the page reads of the program: its
// facts, the search's places and, in the tests, the oracle's screens.
// UTF-8 goes through as it is; quotes, backslashes and control bytes are
// escaped.
#include <cstdio>
#include <string>
#include <string_view>

namespace platform::web {

inline void appendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char ch : utf8) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += ch;
    }
  }
  out += '"';
}

inline std::string jsonString(std::string_view utf8) {
  std::string out;
  appendJsonString(out, utf8);
  return out;
}

}  // namespace platform::web
