// The number field, the one reader that the program and the data tool
// share: the spellings the data files use, then every field the classes of
// character can make, four positions of blank, digit, plus, minus, zero
// byte or other, against a reading of its own.
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <set>
#include <string>

#include "pc/cp866.h"
#include "texts/dataformat.h"

namespace {

TEST(NumberField, ReadsBlanksSignsAndStopsAtTheFirstOtherCharacter) {
  const std::pair<std::string, long> cases[] = {
      {"  12", 12},
      {"12  ", 12},
      {"0012", 12},
      {"1 2 ", 12},
      {"\t1\n2", 12},
      {"\r 12", 12},
      {"9999", 9999},
      {"   0", 0},
      {"    ", 0},
      {std::string(4, '\0'), 0},
      {std::string("1\0" "23", 4), 1},
      {"-12 ", -12},
      {" - 7", -7},
      {"+45 ", 45},
      {"12-3", 12},
      {"1.5 ", 1},
      {"ab12", 0},
      {"--12", 0},
      {"-   ", 0},
  };
  for (const auto& [field, value] : cases) EXPECT_EQ(runa::numberfield(field).value, value) << platform::cp866::toUtf8(field);
}

// The classes a character of a field falls into, as far as the reader
// goes. Each class has several members; a field uses one of them per
// position, chosen by `variant`, so that over the variants every blank,
// every digit and several other bytes stand in every position: the first
// ten variants write one digit throughout (0000 .. 9999), the next ten a
// different digit in each position.
enum Class { kBlank, kDigit, kPlus, kMinus, kZero, kOther, kClasses };

constexpr std::array<char, 4> kBlanks = {' ', '\t', '\n', '\r'};
// A letter, a decimal point, a CP866 letter (п) and ESC.
constexpr std::array<char, 4> kOthers = {'x', '.', '\xAF', '\x1b'};
constexpr int kVariants = 20;

char member(Class c, int position, int variant) {
  switch (c) {
    case kBlank: return kBlanks[static_cast<std::size_t>((position + variant) % 4)];
    case kDigit: return static_cast<char>('0' + (variant < 10 ? variant : (3 * position + variant) % 10));
    case kPlus: return '+';
    case kMinus: return '-';
    case kZero: return '\0';
    default: return kOthers[static_cast<std::size_t>((position + variant) % 4)];
  }
}

// The field read another way round: blanks taken out first, then what is
// left must begin with an optional sign and digits, matched by a pattern.
// Clean means that nothing else is left.
runa::NumberField expected(const std::string& field) {
  std::string packed;
  for (const char ch : field)
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') packed += ch;
  static const std::regex number("^([+-]?)([0-9]*)");
  std::smatch m;
  std::regex_search(packed, m, number);
  runa::NumberField read;
  const std::string digits = m[2].str();
  if (!digits.empty()) read.value = std::stol(digits) * (m[1].str() == "-" ? -1 : 1);
  read.clean = !digits.empty() && static_cast<std::size_t>(m.length(0)) == packed.size();
  return read;
}

TEST(NumberField, EveryFieldOfEveryClassInEveryPositionReadsAsTheRuleSays) {
  int fields = 0;
  std::set<long> values;
  int clean = 0;
  for (int variant = 0; variant < kVariants; ++variant) {
    for (int pattern = 0; pattern < kClasses * kClasses * kClasses * kClasses; ++pattern) {
      std::string field;
      for (int position = 0, rest = pattern; position < runa::kNumberField; ++position, rest /= kClasses)
        field += member(static_cast<Class>(rest % kClasses), position, variant);
      const runa::NumberField want = expected(field);
      const runa::NumberField got = runa::numberfield(field);
      ASSERT_EQ(got.value, want.value) << testing::PrintToString(field);
      ASSERT_EQ(got.clean, want.clean) << testing::PrintToString(field);
      // Four characters spell "-999" at the least and "9999" at the most.
      ASSERT_GE(got.value, -999) << testing::PrintToString(field);
      ASSERT_LE(got.value, runa::kLargestLineNumber) << testing::PrintToString(field);
      ++fields;
      values.insert(got.value);
      clean += got.clean ? 1 : 0;
    }
  }
  // The table reaches the corners: both ends of the range, zero, clean
  // fields and fields that are not.
  EXPECT_TRUE(values.count(0));
  EXPECT_TRUE(values.count(-999));
  EXPECT_TRUE(values.count(runa::kLargestLineNumber));
  EXPECT_GT(clean, 0);
  EXPECT_LT(clean, fields);
}

}  // namespace
