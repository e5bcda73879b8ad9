#pragma once
// What the fuzz targets share: a broken property stops the run at once with
// a message, so that libFuzzer keeps the input as a crash case and the
// replay of a kept case fails its test.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzcheck {

[[noreturn]] inline void fail(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n  %s\n", file, line, condition, detail.c_str());
  std::abort();
}

// Bytes shown readably in a message: printable ASCII as itself, the rest
// as \xNN.
inline std::string shown(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto u = static_cast<unsigned char>(ch);
    if (u >= 0x20 && u < 0x7f && u != '\\') {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    }
  }
  return out;
}

}  // namespace fuzzcheck

#define FUZZ_CHECK(condition, detail)                                                   \
  do {                                                                                  \
    if (!(condition)) ::fuzzcheck::fail(__FILE__, __LINE__, #condition, (detail));     \
  } while (false)
