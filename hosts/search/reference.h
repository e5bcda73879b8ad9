#pragma once
// The fifteen topics and the two help texts of a set of data files, read
// by the program's own record rules: each topic the lecture records that
// its index record names, a record past the end of a file as zero bytes.
// A topic that the program could not open (its first line number below 1,
// its last one before its first) has no lines here and says so.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "texts/dataformat.h"

namespace search {

// A data file that could not be read: its path, and why (an errno value;
// 0 for something that is no file, a FIFO say).
struct Unread {
  std::string path;
  int error = 0;
};

struct Topic {
  int number = 0;          // its menu entry, 1..15
  std::string_view title;  // the menu's entry, UTF-8
  bool opens = false;      // whether the program can open it
  // Lines 1..n, each the 69-byte CP866 line field.
  std::vector<std::string> lines;
};

class Reference {
 public:
  // What the files in `directory` hold. A missing or unreadable file reads
  // as the empty file that the program would find there; `unread` names
  // each such file.
  static Reference load(const std::filesystem::path& directory);

  const Topic& topic(int number) const { return topics_[static_cast<std::size_t>(number - 1)]; }
  const std::array<Topic, runa::kTopics>& topics() const { return topics_; }
  // The main menu's help and the topic viewer's, as their lines.
  const std::vector<std::string>& menuHelp() const { return menuHelp_; }
  const std::vector<std::string>& viewerHelp() const { return viewerHelp_; }
  const std::vector<Unread>& unread() const { return unread_; }

 private:
  std::array<Topic, runa::kTopics> topics_;
  std::vector<std::string> menuHelp_, viewerHelp_;
  std::vector<Unread> unread_;
};

}  // namespace search
