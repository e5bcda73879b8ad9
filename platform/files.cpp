#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/run_error.h"

namespace platform {
namespace {

// Reading through a number that is not open (the PC's "bad file number").
constexpr int kBadFileNumber = 52;

int openRetrying(const std::filesystem::path& path, int flags) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

int fileErrorNumber(int errnum) {
  switch (errnum) {
    case EACCES:
    case EPERM:
    case EROFS:
      return err::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return err::kDiskFull;
    case ENOMEDIUM:
      return err::kDiskNotReady;
    case EIO:
      return err::kDeviceIo;
    default:
      return err::kPathAccess;
  }
}

void raiseFileError(int errnum) { raiseError(fileErrorNumber(errnum)); }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int FileTable::open(std::string_view name, int recordLength) {
  if (recordLength < 1) raiseError(err::kIllegalFunctionCall);
  const std::filesystem::path path = directory / std::filesystem::path(name);

  Entry e;
  e.recordLength = recordLength;
  e.writable = true;
  e.fd.reset(openRetrying(path, O_RDWR | O_CREAT));
  if (!e.fd) {
    const int first = errno;
    // A file that may only be read (or stands on a disk that may only be
    // read) is read all the same.
    if (first == EACCES || first == EPERM || first == EROFS) {
      e.writable = false;
      e.fd.reset(openRetrying(path, O_RDONLY));
    }
    if (!e.fd) {
      // A missing file that cannot be created: what stopped the creation
      // is the cause, not the absence.
      raiseFileError(errno == ENOENT ? first : errno);
    }
  }

  int number = 1;
  while (open_.contains(number)) ++number;
  e.serial = nextSerial_++;
  open_.emplace(number, std::move(e));
  return number;
}

const FileTable::Entry& FileTable::entry(int number) const {
  const auto it = open_.find(number);
  if (it == open_.end()) raiseError(kBadFileNumber);
  return it->second;
}

bool FileTable::writable(int number) const { return entry(number).writable; }

std::uint64_t FileTable::serial(int number) const { return entry(number).serial; }

std::string FileTable::readRecord(int number, long k) const { return readRecords(number, k, 1); }

std::string FileTable::readRecords(int number, long k, std::size_t count) const {
  const Entry& e = entry(number);
  if (count == 0) return {};
  if (k < 1) raiseError(err::kBadRecordNumber);
  const auto length = static_cast<std::size_t>(e.recordLength);
  // Every byte of the block must have an offset the system can name.
  const auto limit = static_cast<unsigned long long>(std::numeric_limits<off_t>::max());
  const auto records = static_cast<unsigned long long>(k - 1) + count;
  if (records > limit / length) raiseError(err::kBadRecordNumber);
  const auto offset = static_cast<off_t>(k - 1) * static_cast<off_t>(length);

  std::string block(count * length, '\0');
  std::size_t got = 0;
  while (got < block.size()) {
    const ssize_t n = ::pread(e.fd.get(), block.data() + got, block.size() - got, offset + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseFileError(errno);
    }
    // Past the end of the file: the rest stays zero bytes.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return block;
}

std::string OpenFile::record(long k) const {
  if (!isOpen()) raiseError(kBadFileNumber);
  return table_->readRecord(number_, k);
}

std::string OpenFile::records(long k, std::size_t count) const {
  if (!isOpen()) raiseError(kBadFileNumber);
  return table_->readRecords(number_, k, count);
}

}  // namespace platform
