#pragma once
// The three reference data files and the reading rules that the topic
// viewer, the help viewer and printing share.
#include <string>
#include <string_view>

#include "pc/files.h"
#include "texts/dataformat.h"

namespace runa {

// Lines 1..n of a text, each the 69-character line field of its record,
// kept where they were read: the records one after another, record ends
// and all, so that a text of any length is one allocation.
class TextLines {
 public:
  TextLines() = default;
  // `records` holds whole records of `recordLength` bytes.
  TextLines(std::string records, int recordLength);
  int count() const { return count_; }
  // Line i; a row past the last line (a text shorter than its window)
  // shows as blanks.
  std::string_view line(int i) const;

 private:
  std::string records_;
  std::size_t stride_ = 0;
  int count_ = 0;
};

// The line-range read: a table of n lines is made (a negative n is error
// 9), the file is opened with a handle of the caller's own, and records
// f .. f + n - 1 fill lines 1..n. The handle comes back open: the caller
// keeps it for as long as it shows or prints the lines.
platform::OpenFile readlines(std::string_view file, float f, float n, TextLines& lines);

// The rows of a text viewer: row yy + i (i = 1 .. vsot - 2) shows line
// c + i from column xx + 2, in the colours in force. A line fills its row
// up to the frame's blank column and never moves on to the next row.
void writelines(const TextLines& lines);

}  // namespace runa
