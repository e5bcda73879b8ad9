// Any bytes as the index file and the lecture file: every topic 1..15 is
// loaded from its index record and its lines are read as the topic viewer
// and printing read them. The only failures allowed are the run-time
// errors the reading rules name, each exactly where they name it; the
// lines read must be the lecture records asked for, and no file may stay
// open afterwards.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/procedures.h"
#include "app/state.h"
#include "pc/run_error.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/reference_field.h"
#include "tests/support/temp_dir.h"
#include "texts/datafiles.h"

namespace {

namespace fs = std::filesystem;
using namespace runa;

// The input: its first byte is the length of the index file, the bytes
// after it the index file, the rest the lecture file.
struct Files {
  std::string index, lecture;
};

Files split(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t indexLength = std::min<std::size_t>(data[0], rest.size());
  return {std::string(rest.substr(0, indexLength)), std::string(rest.substr(indexLength))};
}

// The current directory of the data files: one for the whole run of the
// fuzzer, its files written afresh for every input.
class DataDirectory {
 public:
  const fs::path& path() const { return dir_.path(); }
  void write(std::string_view name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
  }

 private:
  runatest::TempDir dir_{"runa-fuzz"};
};

// Record k of a file of records of `length` bytes, as the reading rules
// define it: the bytes past the end read as zero bytes.
std::string recordOf(const std::string& file, long k, std::size_t length) {
  std::string record(length, '\0');
  const auto offset = static_cast<std::size_t>(k - 1) * length;
  if (offset < file.size()) record.replace(0, std::min(length, file.size() - offset), file, offset, length);
  record.resize(length);
  return record;
}

// The lowest free file descriptor: it stays the same from one input to the
// next unless a descriptor leaks.
int lowestFreeDescriptor() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  ::close(fd);
  return fd;
}

std::string where(int t) { return "topic " + std::to_string(t) + ", n1 " + std::to_string(n1) + ", b " + std::to_string(b); }

// Lines 1..n of a line-range read must be records f..f+n-1 cut to their
// line fields; a row past either end shows blanks.
void checkLines(const TextLines& lines, const Files& files, long first, int count, int t) {
  FUZZ_CHECK(lines.count() == count, where(t) + ": " + std::to_string(lines.count()) + " lines");
  for (int i = 1; i <= count; ++i) {
    const std::string want = recordOf(files.lecture, first + i - 1, kTextRecord).substr(0, kLineField);
    FUZZ_CHECK(lines.line(i) == want, where(t) + ": line " + std::to_string(i) + " is \"" +
                                          fuzzcheck::shown(std::string(lines.line(i))) + "\"");
  }
  const std::string blank(kLineField, ' ');
  FUZZ_CHECK(lines.line(0) == blank && lines.line(count + 1) == blank, where(t) + ": rows outside the text");
}

// The lines read for one input, viewer's and printing copies together:
// enough for the longest topic four characters allow, so that a case of it
// is read whole, while an input full of long topics does not make the
// fuzzer spend its time on one input. A topic beyond the budget still has
// its index record checked.
constexpr float kLineBudget = 10000;

void readTopic(const Files& files, int t, float& budget) {
  topic = static_cast<float>(t);
  const int erl = state.erl;
  loadtopic();
  FUZZ_CHECK(state.erl == erl, "topic " + std::to_string(t) + ": failure label left at " + std::to_string(state.erl));
  FUZZ_CHECK(pc.files.openCount() == 0, "topic " + std::to_string(t) + ": the index file stayed open");

  const std::string record = recordOf(files.index, t, kIndexRecord);
  const long first = fuzzref::numberField(std::string_view(record).substr(0, kNumberField));
  const long last = fuzzref::numberField(std::string_view(record).substr(kNumberField, kNumberField));
  FUZZ_CHECK(n1 == static_cast<float>(first) && n2 == static_cast<float>(last),
             where(t) + ": index record \"" + fuzzcheck::shown(record) + "\" gave n2 " + std::to_string(n2));
  FUZZ_CHECK(b == n2 - n1 + 1, where(t));
  // Four characters bound the count: a reader never gets a count that
  // would make it allocate more than that many lines.
  FUZZ_CHECK(b >= fuzzref::kFieldMin - fuzzref::kFieldMax + 1 && b <= fuzzref::kFieldMax - fuzzref::kFieldMin + 1,
             where(t));

  const int expected = b < 0 ? platform::err::kSubscriptOutOfRange
                       : b > 0 && n1 < 1 ? platform::err::kBadRecordNumber
                                         : 0;
  if (b > budget) return;
  budget -= std::max(b, 0.0f);
  int error = 0;
  try {
    TextLines lines;
    const platform::OpenFile viewer = readlines(kLectureFile, n1, b, lines);
    FUZZ_CHECK(viewer.isOpen() && pc.files.openCount() == 1, where(t) + ": the viewer's handle");
    checkLines(lines, files, first, static_cast<int>(b), t);
    if (b <= budget) {
      budget -= b;
      // Printing reads its own copy through a second handle while the
      // viewer keeps its own open.
      TextLines printed;
      platform::OpenFile printer = readlines(kLectureFile, n1, b, printed);
      FUZZ_CHECK(printer.isOpen() && viewer.isOpen() && pc.files.openCount() == 2, where(t) + ": two handles");
      checkLines(printed, files, first, static_cast<int>(b), t);
      printer.close();
      FUZZ_CHECK(viewer.isOpen() && pc.files.openCount() == 1, where(t) + ": the printer's handle closed");
    }
  } catch (const platform::RunError& e) {
    error = e.number;
  }
  FUZZ_CHECK(error == expected,
             where(t) + ": error " + std::to_string(error) + ", expected " + std::to_string(expected));
  FUZZ_CHECK(pc.files.openCount() == 0, where(t) + ": a file stayed open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DataDirectory directory;
  static const int freeDescriptor = lowestFreeDescriptor();

  const Files files = split(data, size);
  directory.write(kIndexFile, files.index);
  directory.write(kLectureFile, files.lecture);

  state = State{};
  pc.files = platform::FileTable{};
  pc.files.directory = directory.path();
  float budget = kLineBudget;
  for (int t = 1; t <= 15; ++t) readTopic(files, t, budget);
  pc.files.closeAll();

  FUZZ_CHECK(lowestFreeDescriptor() == freeDescriptor, "a file descriptor leaked");
  return 0;
}
