#include "hosts/terminal/repeats.h"

namespace platform::terminal {

std::optional<Repeats> repeatsFrom(const std::vector<ImageAnswers::Place>& reports) {
  if (reports.size() < static_cast<std::size_t>(kRepeatProbeReports)) return std::nullopt;
  using Place = ImageAnswers::Place;
  const Place boxes = reports[0], letters = reports[1], alone = reports[2];
  // The letter and its repeat take two cells past wherever the box line
  // left the cursor.
  const bool ascii = boxes.row == 2 && letters.row == 2 && letters.column == boxes.column + 2;
  // The box line takes one cell, as everywhere in the program's frames,
  // and its repeat one more; one the terminal takes for a wide character
  // could have passed it by as much without a repeat.
  if (ascii && alone == Place{3, 2} && boxes == Place{2, 3}) return Repeats::All;
  return ascii ? Repeats::Ascii : Repeats::None;
}

}  // namespace platform::terminal
