#pragma once
// Looking over an existing set of data files for what would make the
// program show garbage or stop with an error.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace runadata {

struct Checked {
  // One line per finding, in file order; empty when the set is clean.
  std::vector<std::string> findings;
  // What was looked at: the topics of the index, the records of the
  // lecture and help files.
  std::size_t topics = 0, lectureLines = 0, helpRecords = 0;
};
Checked check(const std::filesystem::path& dir);

// The line that says what a clean check looked at.
std::string summary(const std::filesystem::path& dir, const Checked& checked);

}  // namespace runadata
