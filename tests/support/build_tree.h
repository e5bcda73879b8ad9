#pragma once
// Where the build tree keeps the programs and files that the tests and the
// benchmarks run, found when they run instead of compiled in: an object
// compiled in one clone is then the same in any other, and a compiler
// cache serves them all. CMake lists them in the file runa-test-paths at
// the top of the build tree, which is found by going up from the running
// program itself.
#include <filesystem>
#include <string_view>

namespace runatest {

// The path listed under `name`: a program by its CMake target's name
// (runa, runa-fastclock, key_driver, runadata, ...), "data" for the folder
// of compiled texts, "source" for the source tree. Throws when the list
// cannot be found or has no such name.
std::filesystem::path built(std::string_view name);

inline std::filesystem::path dataDir() { return built("data"); }
inline std::filesystem::path sourceDir() { return built("source"); }

}  // namespace runatest
