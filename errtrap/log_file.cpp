#include "errtrap/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/run_error.h"

namespace runa {
namespace {

[[noreturn]] void fail(int error) {
  using namespace platform::err;
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: platform::raiseError(kPermissionDenied);
    case ENOSPC:
    case EDQUOT: platform::raiseError(kDiskFull);
    case EIO: platform::raiseError(kDeviceIo);
    default: platform::raiseError(kPathAccess);
  }
}

constexpr char kEndOfFile = 26;
// The PC looked for the mark only in the file's last 128 bytes.
constexpr off_t kTailWindow = 128;

}  // namespace

LogFile::LogFile(const std::filesystem::path& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) fail(errno);
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  if (size < 0) {
    // Not a seekable file (a device): nothing to look at, just append.
    return;
  }
  const off_t from = size > kTailWindow ? size - kTailWindow : 0;
  char tail[kTailWindow];
  const ssize_t got = ::pread(fd_, tail, static_cast<size_t>(size - from), from);
  if (got < 0) fail(errno);
  off_t start = size;
  for (ssize_t i = got; i > 0 && tail[i - 1] == kEndOfFile; --i) start = from + i - 1;
  if (start < size && ::ftruncate(fd_, start) != 0) fail(errno);
  if (::lseek(fd_, start, SEEK_SET) < 0) fail(errno);
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LogFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void LogFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail(errno);
}

}  // namespace runa
