#pragma once
// Looking over an existing set of data files for what would make the
// program show garbage or stop with an error.
#include <filesystem>
#include <string>
#include <vector>

namespace runadata {

// One line per finding, in file order; empty when the set is clean.
std::vector<std::string> check(const std::filesystem::path& dir);

}  // namespace runadata
