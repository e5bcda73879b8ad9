#include "tools/check.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

#include "tools/format.h"

namespace runadata {
namespace {

namespace fs = std::filesystem;

struct DataFile {
  std::string where;
  std::optional<std::string> bytes;  // none when the file is missing
  std::size_t recordLength;
  std::size_t records() const { return bytes ? bytes->size() / recordLength : 0; }
  std::string_view record(std::size_t k) const {
    return std::string_view(*bytes).substr((k - 1) * recordLength, recordLength);
  }
};

struct Range {
  int topic;
  long first;
  long last;
};

std::string hexByte(char ch) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(ch));
  return text;
}

DataFile load(const fs::path& dir, std::string_view name, std::size_t length,
              std::vector<std::string>& findings) {
  DataFile file{(dir / name).string(), std::nullopt, length};
  std::error_code error;
  if (!fs::exists(dir / name, error)) {
    findings.push_back(file.where + ": missing");
    return file;
  }
  try {
    file.bytes = readDataFile(dir / name);
  } catch (const Refusal& refusal) {
    findings.push_back(refusal.what());
    return file;
  }
  if (file.bytes->size() % length != 0)
    findings.push_back(file.where + ": " + std::to_string(file.bytes->size()) +
                       " bytes, not a whole number of " + std::to_string(length) +
                       "-byte records");
  return file;
}

void checkRecordEnd(const DataFile& file, std::size_t k, std::vector<std::string>& findings) {
  const auto end = file.record(k).substr(file.recordLength - kRecordEnd);
  if (end != kCrLf)
    findings.push_back(at(file.where, static_cast<long>(k),
                          "record ends in " + hexByte(end[0]) + " " + hexByte(end[1]) +
                              ", not CR LF"));
}

void checkText(const DataFile& file, std::vector<std::string>& findings) {
  for (std::size_t k = 1; k <= file.records(); ++k) {
    const auto line = file.record(k).substr(0, kLineField);
    const auto bad = std::find_if(line.begin(), line.end(), [](char ch) {
      const auto byte = static_cast<unsigned char>(ch);
      return byte < 32 || byte == 127;
    });
    if (bad != line.end()) {
      const std::string column = " in column " + std::to_string(bad - line.begin() + 1);
      findings.push_back(at(file.where, static_cast<long>(k),
                            *bad == '\0' ? "zero byte" + column
                                         : "control character " + hexByte(*bad) + column));
    }
    checkRecordEnd(file, k, findings);
  }
}

// The index records of the menu's topics, checked against the lecture
// file; the ranges that make sense are returned for the checks across
// topics.
std::vector<Range> checkIndex(const DataFile& index, const DataFile& lecture,
                              std::vector<std::string>& findings) {
  std::vector<Range> ranges;
  if (!index.bytes) return ranges;
  if (index.records() < static_cast<std::size_t>(kTopics))
    findings.push_back(index.where + ": " + std::to_string(index.records()) + " records, the " +
                       std::to_string(kTopics) + " topics of the menu need " +
                       std::to_string(kTopics));
  const std::size_t topics = std::min(index.records(), static_cast<std::size_t>(kTopics));
  for (std::size_t k = 1; k <= topics; ++k) {
    const auto record = index.record(k);
    const long line = static_cast<long>(k);
    bool numbers = true;
    NumberField fields[2];
    const char* names[2] = {"first", "last"};
    for (int f = 0; f < 2; ++f) {
      const auto text = record.substr(f * kNumberField, kNumberField);
      fields[f] = numberfield(text);
      if (!fields[f].clean) {
        findings.push_back(at(index.where, line,
                              std::string(names[f]) + " line field \"" + shown(text) +
                                  "\" is not a number"));
        numbers = false;
      }
    }
    checkRecordEnd(index, k, findings);
    if (!numbers) continue;
    const long first = fields[0].value;
    const long last = fields[1].value;
    const std::string pair = std::to_string(first) + ".." + std::to_string(last);
    if (first > last + 1) {
      findings.push_back(at(index.where, line,
                            "lines " + pair + ": the first is past the last + 1"));
    } else if (first <= last) {
      const long size = lecture.bytes ? static_cast<long>(lecture.records()) : kLargestLineNumber;
      if (first < 1)
        findings.push_back(at(index.where, line, "lines " + pair + ": the first is below 1"));
      else if (last > size)
        findings.push_back(at(index.where, line,
                              "lines " + pair + " reach past the end of " + std::string(kLectureFile) +
                                  " (" + std::to_string(size) + " records)"));
      // The part inside the file still counts for the checks across
      // topics, so that one bad number is not reported again as lines
      // without a topic.
      const long from = std::max(first, 1L);
      const long to = std::min(last, size);
      if (from <= to) ranges.push_back({static_cast<int>(k), from, to});
    }
  }
  return ranges;
}

std::string span(long from, long to) {
  return from == to ? "line " + std::to_string(from)
                    : "lines " + std::to_string(from) + ".." + std::to_string(to);
}

void checkTopics(const DataFile& index, const DataFile& lecture, const std::vector<Range>& ranges,
                 std::vector<std::string>& findings) {
  for (std::size_t j = 0; j < ranges.size(); ++j)
    for (std::size_t i = 0; i < j; ++i) {
      const long from = std::max(ranges[i].first, ranges[j].first);
      const long to = std::min(ranges[i].last, ranges[j].last);
      if (from <= to)
        findings.push_back(at(index.where, ranges[j].topic,
                              "topic " + std::to_string(ranges[j].topic) + " shares lecture " +
                                  span(from, to) + " with topic " +
                                  std::to_string(ranges[i].topic)));
    }

  if (!index.bytes || !lecture.bytes) return;
  std::vector<bool> used(lecture.records() + 1, false);
  for (const Range& range : ranges)
    for (long k = range.first; k <= range.last; ++k) used[static_cast<std::size_t>(k)] = true;
  for (std::size_t k = 1; k < used.size(); ++k) {
    if (used[k]) continue;
    std::size_t end = k;
    while (end + 1 < used.size() && !used[end + 1]) ++end;
    findings.push_back(at(lecture.where, static_cast<long>(k),
                          span(static_cast<long>(k), static_cast<long>(end)) +
                              " in no topic"));
    k = end;
  }
}

}  // namespace

Checked check(const fs::path& dir) {
  Checked checked;
  std::vector<std::string>& findings = checked.findings;
  const DataFile index = load(dir, kIndexFile, kIndexRecord, findings);
  const DataFile lecture = load(dir, kLectureFile, kTextRecord, findings);
  const DataFile help = load(dir, kHelpFile, kTextRecord, findings);
  checked.topics = std::min(index.records(), static_cast<std::size_t>(kTopics));
  checked.lectureLines = lecture.records();
  checked.helpRecords = help.records();

  const std::vector<Range> ranges = checkIndex(index, lecture, findings);
  checkText(lecture, findings);
  checkText(help, findings);
  if (help.bytes && help.records() < static_cast<std::size_t>(kHelpRecords))
    findings.push_back(help.where + ": " + std::to_string(help.records()) +
                       " records, the two help texts need " + std::to_string(kHelpRecords));
  checkTopics(index, lecture, ranges, findings);
  return checked;
}

std::string summary(const fs::path& dir, const Checked& checked) {
  return "runadata: nothing wrong in " + dir.string() + ": " + std::string(kIndexFile) + " " +
         std::to_string(checked.topics) + " topics, " + std::string(kLectureFile) + " " +
         std::to_string(checked.lectureLines) + " lines, " + std::string(kHelpFile) + " " +
         std::to_string(checked.helpRecords) + " lines";
}

}  // namespace runadata
