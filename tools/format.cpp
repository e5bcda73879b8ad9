#include "tools/format.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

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
