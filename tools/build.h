#pragma once
// Turning the sources into the three data files.
#include <filesystem>
#include <string>

#include "tools/sources.h"

namespace runadata {

struct DataSet {
  std::string index;
  std::string lecture;
  std::string help;
};

// The bytes of the three files: the topics laid into the lecture file one
// after another from record 1, the help texts at their fixed records.
DataSet assemble(const SourceSet& sources);

// Reads the sources below `datadir` and writes the data files into
// `outdir`, all or none; returns a one-line summary.
std::string build(const std::filesystem::path& datadir, const std::filesystem::path& outdir);

}  // namespace runadata
