#pragma once
// What the data tool's commands share: the format of the data files,
// refusals, and files replaced whole or not at all.
#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "texts/dataformat.h"

namespace runadata {

// The format is the program's own: one definition serves both.
using runa::kHelpFile;
using runa::kHelpRecords;
using runa::kIndexFile;
using runa::kIndexRecord;
using runa::kLargestLineNumber;
using runa::kLectureFile;
using runa::kLineField;
using runa::kMenuHelp;
using runa::kNumberField;
using runa::kRecordEnd;
using runa::kTextRecord;
using runa::kTopics;
using runa::kViewerHelp;
using runa::NumberField;
using runa::numberfield;

// What the tool writes into every record end and what it checks there:
// CR LF, so that each file also reads as text of fixed-length lines.
inline constexpr std::string_view kCrLf = "\r\n";
static_assert(kCrLf.size() == kRecordEnd);

// A refusal: the input cannot be used; the message says where and why.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "where:line: reason", the form editors and compilers understand.
std::string at(const std::string& where, long line, const std::string& reason);

// A text record: CP866 text filled out with blanks to its line field,
// then the record end.
std::string textRecord(std::string_view cp866);

// The bytes shown readably in a message: printable ASCII as it is,
// everything else as \xNN.
std::string shown(std::string_view bytes);

// The whole file; a Refusal naming it when it cannot be read.
std::string readWhole(const std::filesystem::path& path);

// No data file of the format is larger than this: as many text records as
// four-digit line numbers can name.
inline constexpr std::size_t kLargestDataFile = std::size_t{kLargestLineNumber} * kTextRecord;

// A data file whole, read no further than the format allows; a Refusal
// naming it when it cannot be read, is not a regular file (a FIFO would
// be waited on, a device read without end) or is larger than any data
// file can be.
std::string readDataFile(const std::filesystem::path& path);

// A regular file, its first `largest` bytes at most; a Refusal naming it
// when it cannot be read or is not a regular file.
std::string readRegularFile(const std::filesystem::path& path,
                            std::size_t largest = std::numeric_limits<std::size_t>::max());

// A file written under a temporary name beside its target and renamed
// into place only on commit(), so that a failed run leaves no half-written
// file behind. Without commit() the temporary file is removed.
class PendingFile {
 public:
  PendingFile(std::filesystem::path target, std::string_view bytes);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool pending_ = false;
};

}  // namespace runadata
