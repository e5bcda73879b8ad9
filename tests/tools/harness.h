#pragma once
// Running the runadata program on fixtures written into temporary
// directories.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace runadata_test {

namespace fs = std::filesystem;

using runatest::TempDir;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built runadata with these arguments and waits for its end;
// with `locale` (entries such as "LC_ALL=C"), in that locale alone.
Result runadata(const std::vector<std::string>& args);
Result runadata(const std::vector<std::string>& args, const std::vector<std::string>& locale);

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& bytes);
// Overwrites the file's bytes from `offset` on with `bytes`.
void patch(const fs::path& file, std::size_t offset, const std::string& bytes);

// The lines of a text, without their line feeds; a last line feed ends
// the last line and starts none.
std::vector<std::string> linesOf(const std::string& text);

// Names of the files directly in a directory, sorted; none for a missing one.
std::vector<std::string> listing(const fs::path& dir);

// The UTF-8 sources of a data set, one string per line.
struct SourceTree {
  std::array<std::vector<std::string>, 15> topics;
  std::array<std::string, 15> names;  // file names below topics/
  std::vector<std::string> menu;
  std::vector<std::string> viewer;

  void write(const fs::path& datadir) const;
};

// A small set: topic k has k % 3 + 1 lines, its file named "NN-t.txt";
// the help lines are numbered ("меню 1" .., "вид 1" ..).
SourceTree smallSet();

// One 71-byte record: the CP866 line filled out with blanks, then CR LF.
std::string record(const std::string& cp866);

// Record k (from 1) of a file of records of the given length.
std::string recordOf(const std::string& bytes, std::size_t k, std::size_t length = 71);

}  // namespace runadata_test
