#include "tools/sources.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>

#include "pc/cp866.h"

namespace runadata {
namespace {

namespace fs = std::filesystem;
namespace cp866 = platform::cp866;

// A file name must stay well under the 255 bytes file systems allow, even
// for a first line of 69 letters that each transliterate to four.
constexpr std::size_t kSlugLimit = 64;

std::string codePoint(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

std::string utf8Of(char32_t cp) {
  std::string out;
  cp866::appendUtf8(out, cp);
  return out;
}

std::string sourceRecord(std::string_view line, const std::string& where, long number) {
  std::string out;
  std::size_t pos = 0;
  std::size_t column = 0;
  while (pos < line.size()) {
    ++column;
    const std::size_t start = pos;
    const auto cp = cp866::decodeUtf8(line, pos);
    const std::string col = " in column " + std::to_string(column);
    if (!cp) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[start]));
      throw Refusal(at(where, number, std::string("invalid UTF-8 (byte ") + byte + ")" + col));
    }
    if (*cp == U'\t') throw Refusal(at(where, number, "tab" + col + "; use blanks"));
    if (*cp < 32 || *cp == 127 || (*cp >= 0x80 && *cp < 0xA0))
      throw Refusal(at(where, number, "control character " + codePoint(*cp) + col));
    const auto byte = cp866::fromUnicode(*cp);
    if (!byte) {
      const auto picture = cp866::fromUnicode(*cp, true);
      const std::string what = "character \"" + utf8Of(*cp) + "\" (" + codePoint(*cp) + ")" + col;
      if (picture)
        throw Refusal(at(where, number,
                         what + " is the picture of control code " + std::to_string(*picture) +
                             ", which a line may not hold"));
      throw Refusal(at(where, number, what + " is not in CP866"));
    }
    out += static_cast<char>(*byte);
  }
  if (column > static_cast<std::size_t>(kLineField))
    throw Refusal(at(where, number,
                     std::to_string(column) + " characters, at most " +
                         std::to_string(kLineField) + " fit a line"));
  if (!out.empty() && out.back() == ' ') throw Refusal(at(where, number, "trailing blanks"));
  return out;
}

Source readSource(const fs::path& path) {
  Source source{path.string(), {}};
  source.lines = sourceLines(readWhole(path), source.where);
  return source;
}

Source readHelp(const fs::path& path, int wanted) {
  Source help = readSource(path);
  const long count = static_cast<long>(help.lines.size());
  const std::string rule = "this help has exactly " + std::to_string(wanted) + " lines";
  if (count > wanted)
    throw Refusal(at(help.where, wanted + 1,
                     "the file has " + std::to_string(count) + " lines: " + rule));
  if (count < wanted)
    throw Refusal(at(help.where, std::max(count, 1L),
                     "the file ends after " + std::to_string(count) + " lines: " + rule));
  return help;
}

// The topic number of a file named NN-slug.txt; 0 for any other name.
int topicNumber(const std::string& name) {
  const std::string suffix = ".txt";
  if (name.size() < 4 + suffix.size() || name.compare(name.size() - 4, 4, suffix) != 0) return 0;
  if (name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9' || name[2] != '-') return 0;
  const int number = (name[0] - '0') * 10 + (name[1] - '0');
  return number >= 1 && number <= kTopics ? number : 0;
}

// Transliteration of the lower-case Russian letters а..я, in order.
constexpr std::array<const char*, 32> kLatin = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",    "i", "y", "k", "l", "m",  "n",  "o", "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"};

}  // namespace

std::vector<std::string> sourceLines(std::string_view utf8, const std::string& where) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    lines.push_back(sourceRecord(utf8.substr(start, end - start), where,
                                 static_cast<long>(lines.size()) + 1));
    start = end + 1;
  }
  return lines;
}

SourceSet readSources(const fs::path& datadir) {
  const fs::path topicDir = datadir / "topics";
  std::error_code error;
  if (!fs::is_directory(topicDir, error))
    throw Refusal(topicDir.string() + ": no such directory");

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(topicDir, error))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  if (error) throw Refusal(topicDir.string() + ": cannot be listed: " + error.message());
  std::sort(files.begin(), files.end());

  std::map<int, fs::path> byNumber;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    const int number = topicNumber(name);
    if (number == 0)
      throw Refusal(file.string() + ": a topic file is named NN-slug.txt, NN from 01 to " +
                    std::to_string(kTopics));
    const auto [place, added] = byNumber.emplace(number, file);
    if (!added)
      throw Refusal(file.string() + ": topic " + name.substr(0, 2) + " is already in " +
                    place->second.filename().string());
  }
  std::string missing;
  for (int number = 1; number <= kTopics; ++number) {
    if (byNumber.count(number)) continue;
    char nn[4];
    std::snprintf(nn, sizeof nn, "%02d", number);
    missing += (missing.empty() ? "" : ", ") + std::string(nn);
  }
  if (!missing.empty()) throw Refusal(topicDir.string() + ": no file for topic " + missing);

  SourceSet set;
  for (const auto& [number, file] : byNumber) set.topics[number - 1] = readSource(file);
  set.menuHelp = readHelp(datadir / "help" / "menu.txt", kMenuHelp.lines());
  set.viewerHelp = readHelp(datadir / "help" / "viewer.txt", kViewerHelp.lines());
  return set;
}

std::string sourceLine(std::string_view cp866) {
  const auto end = cp866.find_last_not_of(' ');
  return cp866::toUtf8(cp866.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string slugOf(const std::vector<std::string>& cp866Lines) {
  const auto title = std::find_if(cp866Lines.begin(), cp866Lines.end(), [](const std::string& l) {
    return l.find_first_not_of(' ') != std::string::npos;
  });
  std::string slug;
  bool gap = false;  // a run of other characters waiting to become "-"
  if (title != cp866Lines.end()) {
    for (const char ch : *title) {
      char32_t cp = cp866::glyph(static_cast<unsigned char>(ch));
      if (cp >= U'А' && cp <= U'Я') cp += U'а' - U'А';
      if (cp == U'Ё' || cp == U'ё') cp = U'е';
      if (cp >= U'A' && cp <= U'Z') cp += U'a' - U'A';
      std::string piece;
      if ((cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9'))
        piece = static_cast<char>(cp);
      else if (cp >= U'а' && cp <= U'я')
        piece = kLatin[cp - U'а'];
      else {
        gap = true;
        continue;
      }
      if (piece.empty()) continue;
      if (gap && !slug.empty()) slug += '-';
      gap = false;
      slug += piece;
    }
  }
  if (slug.size() > kSlugLimit) {
    slug.resize(kSlugLimit);
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
  }
  return slug.empty() ? "topic" : slug;
}

std::string topicFileName(int number, const std::string& slug) {
  char nn[4];
  std::snprintf(nn, sizeof nn, "%02d", number);
  return std::string(nn) + "-" + slug + ".txt";
}

}  // namespace runadata
