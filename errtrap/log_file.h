#pragma once
// The diagnostic log, opened for appending: a missing file is created, and
// an end-of-file mark (character 26) that runs to the very end of the file
// is written over. A 26 with any other byte after it is data (an earlier
// record's screen copy may hold one) and is kept.
#include <filesystem>
#include <string_view>

namespace runa {

class LogFile {
 public:
  // Throws platform::RunError with the number that matches the cause.
  explicit LogFile(const std::filesystem::path& path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void write(std::string_view bytes);
  void close();

 private:
  int fd_ = -1;
};

}  // namespace runa
