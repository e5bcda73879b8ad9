#pragma once
// The bytes an xterm sends for the keys the end-to-end tests press most.
namespace e2e {

inline constexpr char kEnter[] = "\r";
inline constexpr char kEsc[] = "\x1b";
inline constexpr char kDown[] = "\x1b[B";
inline constexpr char kPgDn[] = "\x1b[6~";
inline constexpr char kF1[] = "\x1bOP";

}  // namespace e2e
