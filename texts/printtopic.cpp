#include <cstdint>
#include <span>

#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"
#include "texts/datafiles.h"

namespace runa {

// The topic on the screen once more, from the lecture file through a
// handle of its own, to the printer: each stored line as it is, then CR
// LF, and nothing else. Every line is read before the first is sent.
void printtopic() {
  Procedure here(101);
  TextLines lines;
  platform::OpenFile lecture = readlines(kLectureFile, n1, b, lines);
  for (int i = 1; i <= lines.count(); ++i) {
    std::string printed(lines.line(i));
    printed += "\r\n";
    pc.printBytes(std::span(reinterpret_cast<const std::uint8_t*>(printed.data()), printed.size()));
  }
  if (lines.count() > 0) pc.endPrintJob();
  lecture.close();
}

}  // namespace runa
