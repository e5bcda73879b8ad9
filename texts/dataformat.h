#pragma once
// The three reference data files, as the program reads them and as the
// data tool writes and checks them: records of one fixed length, no header,
// CP866 text and 4-character number fields, each record closed by two
// bytes that are never read. The one definition of the format.
#include <string_view>

namespace runa {

inline constexpr std::string_view kIndexFile = "runabaza.dat";
inline constexpr std::string_view kLectureFile = "runalect.dat";
inline constexpr std::string_view kHelpFile = "runahelp.dat";

inline constexpr int kNumberField = 4;
inline constexpr int kLineField = 69;
inline constexpr int kRecordEnd = 2;
// An index record: the topic's first and last lecture line, record end.
inline constexpr int kIndexRecord = 2 * kNumberField + kRecordEnd;
// A lecture or help record: one line field, record end.
inline constexpr int kTextRecord = kLineField + kRecordEnd;
// The largest line number four digits can name.
inline constexpr int kLargestLineNumber = 9999;

// Index record k describes topic k, entry k of the main menu.
inline constexpr int kTopics = 15;

// The help file's two texts, as ranges of its records: the main menu's
// help and the topic viewer's. Record 1, record 41 between them and any
// record after the last are never read.
struct HelpRange {
  int first, last;
  constexpr int lines() const { return last - first + 1; }
};
inline constexpr HelpRange kMenuHelp{2, 40};
inline constexpr HelpRange kViewerHelp{42, 76};
inline constexpr int kHelpRecords = kViewerHelp.last;

// A number field as read. `clean` says whether the field held a number
// and nothing else (digits, blanks and a sign before them), which is what
// the data tool asks of the files it checks.
struct NumberField {
  long value = 0;
  bool clean = false;
};

// Blanks (space, tab, line feed, carriage return) are passed over wherever
// they stand; an optional sign and the digits after it make the number;
// the first other character, or the end of the field, ends it. A field
// without digits reads as 0.
constexpr NumberField numberfield(std::string_view field) {
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < field.size() && blank(field[i])) ++i;
  };
  skipBlanks();
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
    negative = field[i] == '-';
    ++i;
  }
  NumberField read;
  bool digits = false;
  for (;;) {
    skipBlanks();
    if (i >= field.size() || field[i] < '0' || field[i] > '9') break;
    read.value = read.value * 10 + (field[i] - '0');
    digits = true;
    ++i;
  }
  if (negative) read.value = -read.value;
  read.clean = digits && i == field.size();
  return read;
}

}  // namespace runa
