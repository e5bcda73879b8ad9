#pragma once
// Driving a program in the pseudo-terminal for the benchmark: one key and
// the output it brings, the first frame of a start, the slow line.
#include <functional>
#include <string>
#include <vector>

#include "figures.h"
#include "harness.h"

namespace bench {

// Output quiet this long means a program has done with a key.
inline constexpr double kQuiet = 0.06;

[[noreturn]] void giveUp(const char* what, const e2e::Terminal& t);

// One key and what it brings: the bytes until the terminal is quiet and
// the time from the key to the last of them.
Sample act(e2e::Terminal& t, const std::string& keys, const std::function<bool()>& done);

// Whether any cell of the terminal shows a glyph.
bool anyGlyph(const e2e::Terminal& t);

// A program started at `spawned` (steady clock): the time to the output
// that first put a glyph on the screen.
double firstFrame(e2e::Terminal& t, double spawned);

// How a pager is started on `text`: UTF-8, and nothing from the user's
// settings.
e2e::TerminalOptions pagerOptions(const Pager& pager, const TerminalSetup& setup, const std::filesystem::path& text);

// `down` pressed kSlowKeys times, one every kSlowInterval, while the
// terminal takes in `rate` bytes a second; then the output is let drain.
// `newest` says whether the final screen is where the keys led.
SlowLink slowLine(e2e::Terminal& t, const std::string& down, double rate, const std::function<bool()>& newest);

// `down` pressed until lines kFirstLine..kLastLine of `topic` have come
// in, each on `row` from `column`, `width` cells (the window shows `windowLines` lines,
// the first of them when this starts); each of those keys sampled.
void sampleLines(e2e::Terminal& t, const std::string& down, int topic, const std::vector<std::string>& lines,
                 int windowLines, int row, int column, int width, LineSamples& samples);

// The window grown from 80 x 25 to kResizeColumns x kResizeRows and back,
// five times; the bytes and time of each growth until quiet, once
// `drawn` holds.
Figure resizes(e2e::Terminal& t, const std::function<bool(const e2e::Terminal&)>& drawn);

// The window made kLargeColumns x kLargeRows and then 80 x 25 again: the
// resident peak at the large size, and what is resident after.
Memory largeWindow(e2e::Terminal& t, const std::function<bool(const e2e::Terminal&)>& drawn);

// A row of the screen without the blanks at its ends.
std::u32string trimmed(std::u32string text);

}  // namespace bench
