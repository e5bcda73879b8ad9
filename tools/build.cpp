#include "tools/build.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

namespace runadata {

DataSet assemble(const SourceSet& sources) {
  DataSet set;
  long next = 1;  // the lecture record the next topic starts at
  for (const Source& topic : sources.topics) {
    const long first = next;
    const long last = first + static_cast<long>(topic.lines.size()) - 1;
    // An empty topic still names its first record, so that one too must fit.
    if (std::max(first, last) > kLargestLineNumber)
      throw Refusal(topic.where + ": the topics reach past lecture line " +
                    std::to_string(kLargestLineNumber) + ", the last an index field can name");
    // Both numbers are at most four digits here (checked above).
    char record[32];
    std::snprintf(record, sizeof record, "%4d%4d", static_cast<int>(first), static_cast<int>(last));
    set.index += record;
    set.index += kCrLf;
    for (const auto& line : topic.lines) set.lecture += textRecord(line);
    next = last + 1;
  }

  std::vector<std::string> help(kHelpRecords);
  for (int i = 0; i < kMenuHelp.lines(); ++i) help[kMenuHelp.first - 1 + i] = sources.menuHelp.lines[i];
  for (int i = 0; i < kViewerHelp.lines(); ++i)
    help[kViewerHelp.first - 1 + i] = sources.viewerHelp.lines[i];
  for (const auto& line : help) set.help += textRecord(line);
  return set;
}

std::string build(const std::filesystem::path& datadir, const std::filesystem::path& outdir) {
  const SourceSet sources = readSources(datadir);
  const DataSet set = assemble(sources);

  std::error_code error;
  std::filesystem::create_directories(outdir, error);
  if (error) throw Refusal(outdir.string() + ": cannot be made: " + error.message());

  // Every file is written in full before any of them replaces its old copy.
  std::vector<PendingFile> files;
  files.reserve(3);
  files.emplace_back(outdir / kIndexFile, set.index);
  files.emplace_back(outdir / kLectureFile, set.lecture);
  files.emplace_back(outdir / kHelpFile, set.help);
  for (auto& file : files) file.commit();

  return "runadata: " + std::to_string(kTopics) + " topics, " +
         std::to_string(set.lecture.size() / kTextRecord) + " lecture lines, " +
         std::to_string(set.help.size() / kTextRecord) + " help records written to " +
         outdir.string();
}

}  // namespace runadata
