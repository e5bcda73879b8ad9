#include "tools/format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "pc/files.h"

namespace runadata {

std::string at(const std::string& where, long line, const std::string& reason) {
  return where + ":" + std::to_string(line) + ": " + reason;
}

std::string textRecord(std::string_view cp866) {
  std::string record(cp866.substr(0, kLineField));
  record.resize(kLineField, ' ');
  record += kCrLf;
  return record;
}

std::string shown(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      out += ch;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Refusal(path.string() + ": cannot be read: " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Refusal(path.string() + ": read error");
  return bytes;
}

std::string readDataFile(const std::filesystem::path& path) {
  std::string bytes = readRegularFile(path, kLargestDataFile + 1);
  if (bytes.size() > kLargestDataFile)
    throw Refusal(path.string() + ": larger than a data file can be (" + std::to_string(kLargestDataFile) + " bytes)");
  return bytes;
}

std::string readRegularFile(const std::filesystem::path& path, std::size_t largest) {
  // Not waiting in open: a FIFO would wait there for a writer.
  int opened;
  do opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (opened < 0 && errno == EINTR);
  if (opened < 0) throw Refusal(path.string() + ": cannot be read: " + std::strerror(errno));
  const platform::UniqueFd file(opened);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) throw Refusal(path.string() + ": cannot be read: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    const char* kind = S_ISFIFO(st.st_mode)  ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISDIR(st.st_mode)  ? "a directory"
                                              : "a device";
    throw Refusal(path.string() + ": not a regular file (" + kind + ")");
  }
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < largest) {
    const ssize_t n = ::read(file.get(), buffer, std::min(sizeof buffer, largest - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Refusal(path.string() + ": read error: " + std::strerror(errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

PendingFile::PendingFile(std::filesystem::path target, std::string_view bytes)
    : target_(std::move(target)) {
  temp_ = target_;
  temp_ += ".tmp-" + std::to_string(::getpid());
  pending_ = true;
  std::ofstream out(temp_, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    // The destructor does not run for an object never made: clean up here.
    const std::string reason = std::strerror(errno);
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
    throw Refusal(temp_.string() + ": cannot be written: " + reason);
  }
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      pending_(std::exchange(other.pending_, false)) {}

PendingFile::~PendingFile() {
  if (!pending_) return;
  std::error_code ignored;
  std::filesystem::remove(temp_, ignored);
}

void PendingFile::commit() {
  std::error_code error;
  std::filesystem::rename(temp_, target_, error);
  if (error) throw Refusal(target_.string() + ": cannot be replaced: " + error.message());
  pending_ = false;
}

}  // namespace runadata
