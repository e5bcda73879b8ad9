#pragma once
// Writing a set of data files back as editable sources.
#include <filesystem>
#include <string>

namespace runadata {

// Reads the data files in `dir` and writes their sources below `datadir`
// (topics/NN-slug.txt, help/menu.txt, help/viewer.txt), all or none, such
// that building them again gives the same files; returns a summary line.
std::string dump(const std::filesystem::path& dir, const std::filesystem::path& datadir);

}  // namespace runadata
