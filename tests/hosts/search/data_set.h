#pragma once
// A set of data files written by the test from UTF-8 lines: topic k's lines
// one after another in the lecture file, its index record naming them, and
// help texts of numbered lines.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/cp866.h"
#include "tests/support/temp_dir.h"

namespace searchtest {

namespace fs = std::filesystem;

inline std::string cp866(const std::string& utf8) {
  auto bytes = platform::cp866::fromUtf8(utf8);
  if (!bytes) throw std::invalid_argument("not CP866: " + utf8);
  return *bytes;
}

// The 69-byte line field of a UTF-8 line.
inline std::string field(const std::string& utf8) {
  std::string line = cp866(utf8);
  if (line.size() > 69) throw std::invalid_argument("longer than 69: " + utf8);
  line.resize(69, ' ');
  return line;
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string fourDigits(long n) {
  std::string s = std::to_string(n);
  return std::string(4 - s.size(), ' ') + s;
}

struct DataSet {
  std::array<std::vector<std::string>, 15> topics;
  // An index record to write instead of the one the lines give (8 bytes).
  std::array<std::string, 15> indexOverride;

  // The help lines: "меню 1" .. "меню 39" and "вид 1" .. "вид 35".
  static std::string helpLine(bool menu, int i) { return (menu ? "меню " : "вид ") + std::to_string(i); }

  void write(const fs::path& dir) const {
    std::string index, lecture, help;
    long next = 1;
    for (std::size_t k = 0; k < topics.size(); ++k) {
      const long count = static_cast<long>(topics[k].size());
      index += indexOverride[k].empty() ? fourDigits(next) + fourDigits(next + count - 1) : indexOverride[k];
      index += "\r\n";
      for (const auto& line : topics[k]) lecture += field(line) + "\r\n";
      next += count;
    }
    help += field("") + "\r\n";
    for (int i = 1; i <= 39; ++i) help += field(helpLine(true, i)) + "\r\n";
    help += field("") + "\r\n";
    for (int i = 1; i <= 35; ++i) help += field(helpLine(false, i)) + "\r\n";
    writeBytes(dir / "runabaza.dat", index);
    writeBytes(dir / "runalect.dat", lecture);
    writeBytes(dir / "runahelp.dat", help);
  }
};

// Topics whose every line says where it stands ("Тема 03, строка 025"),
// of lengths of their own: topic 5 has none, topic 7 has 466, topic 1
// fewer than a window.
inline constexpr int kNumberedLengths[15] = {5, 30, 50, 20, 0, 21, 466, 40, 40, 60, 40, 40, 40, 40, 40};

inline std::string numberedLine(int topic, int line) {
  char text[64];
  std::snprintf(text, sizeof text, "Тема %02d, строка %03d", topic, line);
  return text;
}

inline DataSet numberedSet() {
  DataSet set;
  for (int k = 1; k <= 15; ++k)
    for (int i = 1; i <= kNumberedLengths[k - 1]; ++i)
      set.topics[static_cast<std::size_t>(k - 1)].push_back(numberedLine(k, i));
  return set;
}

// What the viewer's window shows with line `first` of a numbered topic at
// the top, trailing blanks dropped: a row past the end is empty.
inline std::vector<std::string> numberedWindow(int topic, int first) {
  std::vector<std::string> rows;
  for (int i = 0; i < 20; ++i)
    rows.push_back(first + i <= kNumberedLengths[topic - 1] ? numberedLine(topic, first + i) : "");
  return rows;
}

}  // namespace searchtest
