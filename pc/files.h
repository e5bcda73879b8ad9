#pragma once
// The PC's open files: record files opened by bare name in the current
// directory, each under a file number of its own, so that a reader can hold
// its own handle and closing all of them is one call.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "pc/file_lock.h"

namespace platform {

// The run-time error that a failed file operation raises, from the
// system's error code: the PC's one table for every file it opens.
int fileErrorNumber(int errnum);
[[noreturn]] void raiseFileError(int errnum);

// A host that keeps the PC's files elsewhere than on a disk of its own (a
// web page: files still downloading, a log kept in the browser's storage)
// is told around each opening, and around each closing of a file opened for
// appending.
class FileKeeper {
 public:
  virtual ~FileKeeper() = default;
  // Before `path` is opened: returns once the file is there as far as it
  // will come (a download still arriving is waited for, blocking). For
  // appending, the file is also brought up to date from where it is kept,
  // and held against other copies of the program until closed(). The
  // run-time error that stops the opening, or 0.
  virtual int opening(const std::filesystem::path& path, bool appending) = 0;
  // After a file opened for appending was closed: it is kept, and released
  // to the other copies. The run-time error of a file that could not be
  // kept (61: no room left, 70: not allowed), or 0.
  virtual int closedAppended(const std::filesystem::path& path) = 0;
};

// A file descriptor owned by one object and closed with it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);
  // Closes the descriptor now: 0, or the system's error code when the
  // close failed (a write error may be reported only then).
  int close();

 private:
  int fd_ = -1;
};

class FileTable {
 public:
  // Where bare file names are looked for: the program's current directory.
  std::filesystem::path directory = ".";
  // The host's keeper of the files, where it has one.
  FileKeeper* keeper = nullptr;
  // How long a file opened for appending waits for another copy of the
  // program to let go of it (seconds).
  double lockWait = kLockWait;

  // Opens `name` for access by records of `recordLength` bytes and gives
  // its file number. Reading and writing are asked for; a file that may
  // only be read is opened for reading alone, and a missing one is created
  // empty first (never where a symbolic link that points nowhere points).
  // A file that can be neither opened nor created raises the error of its
  // cause; a FIFO or a socket is error 75 at once, never a wait.
  int open(std::string_view name, int recordLength);

  // Opens `name` for appending text and gives its file number. A missing
  // file is created empty. Writing starts at the end of the file, over the
  // end-of-file marks (character 26) that end it: the PC looked for them in
  // the last 128 bytes only, and a 26 with any other byte after it is data
  // and is kept. A file that cannot be opened for writing raises the error
  // of its cause; a FIFO or a socket is error 75, as for open(). The file
  // stays locked (flock, exclusive) from before the look at its end until
  // it is closed: other copies of the program append after it, whole. A
  // copy that holds it for longer than `lockWait` is given up on: the file
  // is then written unlocked, each write at its end as it stands.
  int openAppend(std::string_view name);

  // Record k of a file opened for records: its bytes from offset
  // (k - 1) x L, those past the end of the file read as zero bytes. k below
  // 1 is error 63.
  std::string readRecord(int number, long k) const;
  // Records k .. k + count - 1 as one block of count x L bytes, read in one
  // go; the bytes past the end of the file read as zero bytes, as for a
  // single record. k below 1 is error 63 unless nothing is asked for.
  std::string readRecords(int number, long k, std::size_t count) const;

  // Writes bytes at the end of a file opened for appending.
  void write(int number, std::string_view bytes);

  bool isOpen(int number) const { return open_.contains(number); }
  // Whether the file was opened for writing too.
  bool writable(int number) const;
  // Tells one opening of a number from a later one under the same number.
  std::uint64_t serial(int number) const;
  std::size_t openCount() const { return open_.size(); }

  // Closing a number that is not open does nothing. Closing a file opened
  // for appending raises the error of a failed close, or of a keeper that
  // could not keep it; every other close, and closeAll, end without a word
  // (a keeper still keeps what was appended).
  void close(int number);
  void closeAll();

 private:
  enum class Access { Records, Append };
  struct Entry {
    UniqueFd fd;
    std::filesystem::path path;
    Access access = Access::Records;
    int recordLength = 0;
    bool writable = false;
    std::uint64_t serial = 0;
  };
  const Entry& entry(int number, Access access) const;
  const Entry& entry(int number) const;
  int add(Entry e);
  void announce(const std::filesystem::path& path, bool appending) const;
  // Closes the entry's file; the error of a failed close or keep, or 0.
  int finish(Entry& e) const;

  std::map<int, Entry> open_;
  std::uint64_t nextSerial_ = 1;
};

// One reader's own handle on a file of the table: opened by the reader and
// closed when the reader is done with it or leaves.
class OpenFile {
 public:
  OpenFile(FileTable& table, std::string_view name, int recordLength)
      : table_(&table), number_(table.open(name, recordLength)), serial_(table.serial(number_)) {}
  OpenFile(OpenFile&& other) noexcept
      : table_(other.table_), number_(other.number_), serial_(other.serial_) {
    other.table_ = nullptr;
  }
  OpenFile& operator=(OpenFile&&) = delete;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { close(); }

  // A record, as FileTable::readRecord; a closed handle is error 52.
  std::string record(long k) const;
  // Records k .. k + count - 1, as FileTable::readRecords.
  std::string records(long k, std::size_t count) const;
  int number() const { return number_; }
  bool isOpen() const {
    return table_ != nullptr && table_->isOpen(number_) && table_->serial(number_) == serial_;
  }

  // Closes the file unless something (the error trap's close-all) already
  // did; a number reused since then is left alone.
  void close() {
    if (isOpen()) table_->close(number_);
    table_ = nullptr;
  }

 private:
  FileTable* table_;
  int number_;
  std::uint64_t serial_;
};

}  // namespace platform
