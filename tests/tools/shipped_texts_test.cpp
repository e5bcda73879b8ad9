// The house style of the shipped reference texts, checked on their UTF-8
// sources: a reader meets the same heading shape, the same closing advice
// and the same spelling in every topic and help text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/harness.h"
#include "tests/support/build_tree.h"

namespace runadata_test {
namespace {

const char* const kClosingLine = "Ориентируйтесь на референтные интервалы своей лаборатории.";

struct TextFile {
  std::string name;  // relative to data/, for the failure messages
  std::vector<std::string> lines;
};

std::vector<TextFile> textsUnder(const std::string& folder) {
  const fs::path dir = runatest::sourceDir() / "data" / folder;
  std::vector<TextFile> texts;
  for (const auto& name : listing(dir))
    if (fs::path(name).extension() == ".txt")
      texts.push_back({folder + "/" + name, linesOf(readFile(dir / name))});
  return texts;
}

// Characters, not bytes: the headings are Cyrillic.
std::size_t charCount(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char byte : utf8)
    if ((byte & 0xC0) != 0x80) ++count;
  return count;
}

// A topic heading is underlined with '-'; a long topic groups its
// headings under part headings underlined with '='.
bool isUnderline(const std::string& line) {
  return !line.empty() && (line.find_first_not_of('-') == std::string::npos ||
                           line.find_first_not_of('=') == std::string::npos);
}

std::string where(const TextFile& text, std::size_t index) {
  return text.name + ":" + std::to_string(index + 1);
}

// The checks below pass vacuously on a missing folder; this one does not.
TEST(ShippedTexts, AllFifteenTopicsAreThere) {
  EXPECT_EQ(textsUnder("topics").size(), 15u);
}

TEST(ShippedTexts, EveryHeadingUnderlineIsAsLongAsItsHeading) {
  std::vector<std::string> wrong;
  for (const auto& text : textsUnder("topics"))
    for (std::size_t k = 0; k < text.lines.size(); ++k) {
      if (!isUnderline(text.lines[k])) continue;
      const std::size_t heading = k == 0 ? 0 : charCount(text.lines[k - 1]);
      if (heading == 0 || text.lines[k - 1][0] == ' ' || heading != text.lines[k].size())
        wrong.push_back(where(text, k) + " underline " + std::to_string(text.lines[k].size()) +
                        ", heading " + std::to_string(heading));
    }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// A table rule spans the whole 69-character line, so that every table
// in every topic is framed alike.
TEST(ShippedTexts, EveryTableRuleIsAFullLineOfBoxDrawing) {
  const std::string bar = "─";
  std::string rule;
  for (int i = 0; i < 69; ++i) rule += bar;
  std::vector<std::string> wrong;
  for (const auto& text : textsUnder("topics"))
    for (std::size_t k = 0; k < text.lines.size(); ++k)
      if (text.lines[k].find(bar) != std::string::npos && text.lines[k] != rule)
        wrong.push_back(where(text, k));
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST(ShippedTexts, EveryTopicEndsWithTheOneClosingLine) {
  std::vector<std::string> wrong;
  for (const auto& text : textsUnder("topics")) {
    const auto& lines = text.lines;
    const std::size_t n = lines.size();
    if (n < 2 || lines[n - 1] != kClosingLine || !lines[n - 2].empty())
      wrong.push_back(text.name);
    for (std::size_t k = 0; k + 1 < n; ++k)
      if (lines[k].find(kClosingLine) != std::string::npos)
        wrong.push_back(where(text, k) + " closing line before the end");
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST(ShippedTexts, NoLetterYoInAnyText) {
  std::vector<std::string> wrong;
  std::size_t files = 0;
  for (const char* folder : {"topics", "help"})
    for (const auto& text : textsUnder(folder)) {
      ++files;
      for (std::size_t k = 0; k < text.lines.size(); ++k)
        if (text.lines[k].find("ё") != std::string::npos ||
            text.lines[k].find("Ё") != std::string::npos)
          wrong.push_back(where(text, k));
    }
  EXPECT_EQ(files, 17u);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace runadata_test
