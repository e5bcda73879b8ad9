#include "tools/dump.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

#include "tools/format.h"
#include "tools/sources.h"

namespace runadata {
namespace {

namespace fs = std::filesystem;

struct Records {
  std::string where;
  std::string bytes;
  std::size_t length;
  std::size_t count() const { return bytes.size() / length; }
  std::string_view record(std::size_t k) const {
    return std::string_view(bytes).substr((k - 1) * length, length);
  }
};

const std::string kSeeCheck = " (runadata check lists every problem)";

Records load(const fs::path& dir, std::string_view name, std::size_t length) {
  const fs::path path = dir / name;
  return {path.string(), readDataFile(path), length};
}

// The line fields of records first..first+count-1, refused when a byte
// could not come back from a text file.
std::vector<std::string> lines(const Records& file, long first, long count) {
  std::vector<std::string> out;
  for (long k = first; k < first + count; ++k) {
    const auto field = file.record(static_cast<std::size_t>(k)).substr(0, kLineField);
    const auto bad = std::find_if(field.begin(), field.end(), [](char ch) {
      const auto byte = static_cast<unsigned char>(ch);
      return byte < 32 || byte == 127;
    });
    if (bad != field.end())
      throw Refusal(at(file.where, k,
                       std::string(*bad == '\0' ? "zero byte" : "control byte") + " in column " +
                           std::to_string(bad - field.begin() + 1) +
                           ": a source file cannot hold it"));
    out.emplace_back(field);
  }
  return out;
}

std::string text(const std::vector<std::string>& cp866Lines) {
  std::string out;
  for (const auto& line : cp866Lines) out += sourceLine(line) + "\n";
  return out;
}

}  // namespace

std::string dump(const fs::path& dir, const fs::path& datadir) {
  const Records index = load(dir, kIndexFile, kIndexRecord);
  const Records lecture = load(dir, kLectureFile, kTextRecord);
  const Records help = load(dir, kHelpFile, kTextRecord);

  if (index.count() < static_cast<std::size_t>(kTopics))
    throw Refusal(index.where + ": " + std::to_string(index.count()) + " records, " +
                  std::to_string(kTopics) + " wanted" + kSeeCheck);
  if (help.count() < static_cast<std::size_t>(kHelpRecords))
    throw Refusal(help.where + ": " + std::to_string(help.count()) + " records, " +
                  std::to_string(kHelpRecords) + " wanted" + kSeeCheck);

  struct Output {
    fs::path path;
    std::string text;
  };
  std::vector<Output> outputs;
  for (int topic = 1; topic <= kTopics; ++topic) {
    const auto record = index.record(static_cast<std::size_t>(topic));
    const NumberField first = numberfield(record.substr(0, kNumberField));
    const NumberField last = numberfield(record.substr(kNumberField, kNumberField));
    const long count = last.value - first.value + 1;
    const bool inside = count == 0 || (count > 0 && first.value >= 1 &&
                                       static_cast<std::size_t>(last.value) <= lecture.count());
    if (!first.clean || !last.clean || !inside)
      throw Refusal(at(index.where, topic, "no usable range of lecture lines" + kSeeCheck));
    const auto topicLines = lines(lecture, first.value, count);
    outputs.push_back({datadir / "topics" / topicFileName(topic, slugOf(topicLines)),
                       text(topicLines)});
  }
  outputs.push_back({datadir / "help" / "menu.txt",
                     text(lines(help, kMenuHelp.first, kMenuHelp.lines()))});
  outputs.push_back({datadir / "help" / "viewer.txt",
                     text(lines(help, kViewerHelp.first, kViewerHelp.lines()))});

  // A topic file left over under another name would be built as a second
  // copy of its topic, so the dump goes only where it stands alone.
  const fs::path topicDir = datadir / "topics";
  std::set<fs::path> ours;
  for (const auto& output : outputs) ours.insert(output.path);
  std::error_code error;
  if (fs::is_directory(topicDir, error))
    for (const auto& entry : fs::directory_iterator(topicDir, error))
      if (entry.path().extension() == ".txt" && !ours.count(entry.path()))
        throw Refusal(entry.path().string() +
                      ": would stand beside the dumped topics; dump into a directory "
                      "without it");

  for (const auto& sub : {topicDir, datadir / "help"}) {
    fs::create_directories(sub, error);
    if (error) throw Refusal(sub.string() + ": cannot be made: " + error.message());
  }
  std::vector<PendingFile> files;
  files.reserve(outputs.size());
  for (const auto& output : outputs) files.emplace_back(output.path, output.text);
  for (auto& file : files) file.commit();
  return "runadata: " + std::to_string(kTopics) + " topics and 2 help texts written to " +
         datadir.string();
}

}  // namespace runadata
