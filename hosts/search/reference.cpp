#include "hosts/search/reference.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/menu_titles.h"
#include "pc/files.h"

namespace search {
namespace {

namespace fs = std::filesystem;
using runa::kIndexRecord;
using runa::kLineField;
using runa::kTextRecord;

// The first `limit` bytes of a file: the most that any record the program
// reads can reach. Only a regular file is read, so that a FIFO put in a
// data file's place cannot hold the reader up.
std::string readHead(const fs::path& directory, std::string_view file, std::size_t limit,
                     std::vector<Unread>& unread) {
  // The current directory's files by their bare names, as the program
  // knows them.
  const fs::path path = directory == "." ? fs::path(file) : directory / file;
  const auto cannot = [&](int error) {
    unread.push_back({path.string(), error});
    return std::string();
  };
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return cannot(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return cannot(errno);
  if (!S_ISREG(info.st_mode)) return cannot(0);
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cannot(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// Record k (from 1) of a file of `length`-byte records; bytes past the end
// of the file read as zero bytes.
std::string record(const std::string& file, long k, int length) {
  std::string out(static_cast<std::size_t>(length), '\0');
  const auto from = static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(length);
  if (from < file.size()) file.copy(out.data(), std::min<std::size_t>(out.size(), file.size() - from), from);
  return out;
}

std::vector<std::string> lineFields(const std::string& file, long first, long count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (long k = first; k < first + count; ++k) lines.push_back(record(file, k, kTextRecord).substr(0, kLineField));
  return lines;
}

}  // namespace

Reference Reference::load(const fs::path& directory) {
  Reference ref;
  const std::string index =
      readHead(directory, runa::kIndexFile, static_cast<std::size_t>(runa::kTopics) * kIndexRecord, ref.unread_);
  const std::string lecture = readHead(directory, runa::kLectureFile,
                                       static_cast<std::size_t>(runa::kLargestLineNumber) * kTextRecord, ref.unread_);
  const std::string help =
      readHead(directory, runa::kHelpFile, static_cast<std::size_t>(runa::kHelpRecords) * kTextRecord, ref.unread_);

  for (int k = 1; k <= runa::kTopics; ++k) {
    Topic& topic = ref.topics_[static_cast<std::size_t>(k - 1)];
    topic.number = k;
    topic.title = runa::kMenuTitles[k - 1];
    const std::string fields = record(index, k, kIndexRecord);
    const long first = runa::numberfield(std::string_view(fields).substr(0, runa::kNumberField)).value;
    const long last = runa::numberfield(std::string_view(fields).substr(runa::kNumberField, runa::kNumberField)).value;
    const long count = last - first + 1;
    // The program fails on these: a record number below 1 (error 63), a
    // negative count (error 9).
    topic.opens = count == 0 || (first >= 1 && count > 0);
    if (topic.opens) topic.lines = lineFields(lecture, first, count);
  }
  ref.menuHelp_ = lineFields(help, runa::kMenuHelp.first, runa::kMenuHelp.lines());
  ref.viewerHelp_ = lineFields(help, runa::kViewerHelp.first, runa::kViewerHelp.lines());
  return ref;
}

}  // namespace search
