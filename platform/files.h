#pragma once
// The PC's open files, so that closing all of them is one call.
#include <filesystem>

namespace platform {

struct FileTable {
  // Where bare file names are looked for: the program's current directory.
  std::filesystem::path directory = ".";
  void closeAll() {}
};

}  // namespace platform
