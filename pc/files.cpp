#include "pc/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "pc/file_lock.h"
#include "pc/run_error.h"

namespace platform {
namespace {

// Using a number that is not open (the PC's "bad file number"), and a
// file the way it was not opened for ("bad file mode").
constexpr int kBadFileNumber = 52;
constexpr int kBadFileMode = 54;

constexpr char kEndOfFile = 26;
// The PC looked for end-of-file marks only in a file's last 128 bytes.
constexpr off_t kTailWindow = 128;

int openRetrying(const std::filesystem::path& path, int flags) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// Opens a file that is there, without waiting: a FIFO would wait in open
// for its other end. What is not a file to keep records in (a FIFO, a
// socket) is a path or access error at once; devices are files here, as
// on the PC. Reads and writes wait as they always do. On failure the fd
// is not open and errno says why.
UniqueFd openExisting(const std::filesystem::path& path, int flags) {
  UniqueFd fd(openRetrying(path, flags | O_NONBLOCK));
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) raiseFileError(errno);
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) raiseError(err::kPathAccess);
  if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) raiseFileError(errno);
  return fd;
}

// Opens a file, creating it empty when it is missing, but never through a
// symbolic link: one that points nowhere would have the file made where it
// points. A file made by someone else meanwhile is opened.
UniqueFd openOrCreate(const std::filesystem::path& path, int flags) {
  UniqueFd fd = openExisting(path, flags);
  if (fd || errno != ENOENT) return fd;
  fd.reset(openRetrying(path, flags | O_CREAT | O_EXCL));
  if (fd || errno != EEXIST) return fd;
  fd = openExisting(path, flags);
  // Still nothing there: a link that points nowhere.
  if (!fd && errno == ENOENT) errno = EEXIST;
  return fd;
}

// Puts the file's position at its end, before the end-of-file marks that
// run to the very end, and cuts those off.
void positionForAppending(int fd) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  // Not a seekable file (a device): nothing to look at, just append.
  if (size < 0) return;
  const off_t from = size > kTailWindow ? size - kTailWindow : 0;
  char tail[kTailWindow];
  ssize_t got;
  do got = ::pread(fd, tail, static_cast<std::size_t>(size - from), from);
  while (got < 0 && errno == EINTR);
  if (got < 0) raiseFileError(errno);
  off_t start = size;
  for (ssize_t i = got; i > 0 && tail[i - 1] == kEndOfFile; --i) start = from + i - 1;
  if (start < size && ::ftruncate(fd, start) != 0) raiseFileError(errno);
  if (::lseek(fd, start, SEEK_SET) < 0) raiseFileError(errno);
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
    // A medium that cannot be read as it should: the wrong kind, or one
    // whose data fails its checks (what file systems report for a bad CRC
    // or a damaged structure).
    case EMEDIUMTYPE:
    case EBADMSG:
    case EUCLEAN:
      return err::kDiskMedia;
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

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // Linux frees the descriptor even when close fails, so it is never
  // closed twice; an interrupted close has done its work.
  const int result = ::close(release());
  return result != 0 && errno != EINTR ? errno : 0;
}

int FileTable::open(std::string_view name, int recordLength) {
  if (recordLength < 1) raiseError(err::kIllegalFunctionCall);
  const std::filesystem::path path = directory / std::filesystem::path(name);

  announce(path, false);
  Entry e;
  e.recordLength = recordLength;
  e.writable = true;
  e.fd = openOrCreate(path, O_RDWR);
  if (!e.fd) {
    const int first = errno;
    // A file that may only be read (or stands on a disk that may only be
    // read) is read all the same.
    if (first == EACCES || first == EPERM || first == EROFS) {
      e.writable = false;
      e.fd = openExisting(path, O_RDONLY);
    }
    if (!e.fd) {
      // A missing file that cannot be created: what stopped the creation
      // is the cause, not the absence.
      raiseFileError(errno == ENOENT ? first : errno);
    }
  }

  return add(std::move(e));
}

int FileTable::openAppend(std::string_view name) {
  const std::filesystem::path path = directory / std::filesystem::path(name);
  announce(path, true);
  Entry e;
  e.access = Access::Append;
  e.writable = true;
  e.path = path;
  // From here the keeper holds the file: a failure below still lets it go.
  try {
    // Read too: the end-of-file marks are looked for before writing. Every
    // write goes to the file's end as it is then (O_APPEND), wherever
    // another copy has moved it: copies that write unlocked still never
    // write over one another.
    e.fd = openOrCreate(path, O_RDWR | O_APPEND);
    if (!e.fd) raiseFileError(errno);
    // Held locked against every other copy of the program until it is
    // closed, from the look at its end to the last byte written, so that
    // copies appending at the same time write one after another, whole.
    // Unlocked (a file system without locks, or a copy that never lets
    // go), the record is written all the same, in one write.
    lockWithin(e.fd.get(), lockWait);
    positionForAppending(e.fd.get());
  } catch (...) {
    e.fd.reset();
    if (keeper) keeper->closedAppended(path);
    throw;
  }
  return add(std::move(e));
}

void FileTable::announce(const std::filesystem::path& path, bool appending) const {
  if (!keeper) return;
  if (const int failed = keeper->opening(path, appending)) raiseError(failed);
}

int FileTable::add(Entry e) {
  int number = 1;
  while (open_.contains(number)) ++number;
  e.serial = nextSerial_++;
  open_.emplace(number, std::move(e));
  return number;
}

void FileTable::close(int number) {
  const auto it = open_.find(number);
  if (it == open_.end()) return;
  Entry e = std::move(it->second);
  open_.erase(it);
  if (const int failed = finish(e)) raiseError(failed);
}

void FileTable::closeAll() {
  auto entries = std::move(open_);
  open_.clear();
  for (auto& [number, e] : entries) finish(e);
}

int FileTable::finish(Entry& e) const {
  const int failed = e.fd.close();
  if (e.access != Access::Append) return 0;
  const int kept = keeper ? keeper->closedAppended(e.path) : 0;
  return failed != 0 ? fileErrorNumber(failed) : kept;
}

const FileTable::Entry& FileTable::entry(int number) const {
  const auto it = open_.find(number);
  if (it == open_.end()) raiseError(kBadFileNumber);
  return it->second;
}

const FileTable::Entry& FileTable::entry(int number, Access access) const {
  const Entry& e = entry(number);
  if (e.access != access) raiseError(kBadFileMode);
  return e;
}

bool FileTable::writable(int number) const { return entry(number).writable; }

std::uint64_t FileTable::serial(int number) const { return entry(number).serial; }

std::string FileTable::readRecord(int number, long k) const { return readRecords(number, k, 1); }

std::string FileTable::readRecords(int number, long k, std::size_t count) const {
  const Entry& e = entry(number, Access::Records);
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

void FileTable::write(int number, std::string_view bytes) {
  const Entry& e = entry(number, Access::Append);
  while (!bytes.empty()) {
    const ssize_t put = ::write(e.fd.get(), bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      raiseFileError(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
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
