#pragma once
// The editable sources of the data files: UTF-8 text files, one line per
// record, under data/topics/NN-slug.txt and data/help/{menu,viewer}.txt.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/format.h"

namespace runadata {

// One source file turned into CP866 lines, with the name used in messages.
struct Source {
  std::string where;
  std::vector<std::string> lines;
};

struct SourceSet {
  std::array<Source, kTopics> topics;  // topic 1 first
  Source menuHelp;
  Source viewerHelp;
};

// Splits UTF-8 text into lines and converts each to CP866; a Refusal at
// the first line that cannot become a record.
std::vector<std::string> sourceLines(std::string_view utf8, const std::string& where);

// Reads every source below `datadir`, refusing a missing or doubled topic
// number and help texts of the wrong length.
SourceSet readSources(const std::filesystem::path& datadir);

// CP866 line back to its source form: UTF-8 without trailing blanks.
std::string sourceLine(std::string_view cp866);

// The part of a topic's file name after "NN-", made from its first
// non-blank line.
std::string slugOf(const std::vector<std::string>& cp866Lines);

// "NN-slug.txt".
std::string topicFileName(int number, const std::string& slug);

}  // namespace runadata
