#pragma once
// The three data files as the program reads them: fixed-length records of
// CP866 text or 4-digit number fields, each closed by CR LF.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace runadata {

inline constexpr const char* kIndexName = "runabaza.dat";
inline constexpr const char* kLectureName = "runalect.dat";
inline constexpr const char* kHelpName = "runahelp.dat";

inline constexpr std::size_t kIndexRecord = 10;  // two number fields, CR LF
inline constexpr std::size_t kNumberWidth = 4;
inline constexpr std::size_t kLineWidth = 69;
inline constexpr std::size_t kTextRecord = kLineWidth + 2;
inline constexpr int kMaxLineNumber = 9999;  // what four digits can hold

inline constexpr int kTopics = 15;
// The help file: the menu's help, a spacer, the viewer's help.
inline constexpr int kMenuHelpFirst = 2;
inline constexpr int kMenuHelpLines = 39;
inline constexpr int kViewerHelpFirst = 42;
inline constexpr int kViewerHelpLines = 35;
inline constexpr int kHelpRecords = kViewerHelpFirst + kViewerHelpLines - 1;

// A refusal: the input cannot be used; the message says where and why.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "where:line: reason", the form editors and compilers understand.
std::string at(const std::string& where, long line, const std::string& reason);

// A number field read the way the program reads it: blanks are passed
// over anywhere, an optional sign and digits make the number, and the
// first other character ends it. `clean` tells whether the field held a
// number and nothing else.
struct NumberField {
  long value = 0;
  bool clean = false;
};
NumberField readNumberField(std::string_view field);

// A line field: CP866 text filled out with blanks and closed by CR LF.
std::string textRecord(std::string_view cp866);

// The bytes shown readably in a message: printable ASCII as it is,
// everything else as \xNN.
std::string shown(std::string_view bytes);

// The whole file; a Refusal naming it when it cannot be read.
std::string readWhole(const std::filesystem::path& path);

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
