#pragma once
// Driving a program in the pseudo-terminal for the benchmark: one key and
// the output it brings, the first frame of a start, the slow line.
#include <functional>
#include <string>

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

// `down` pressed kSlowKeys times, one every kSlowInterval, while the
// terminal takes in `rate` bytes a second; then the output is let drain.
// `newest` says whether the final screen is where the keys led.
SlowLink slowLine(e2e::Terminal& t, const std::string& down, double rate, const std::function<bool()>& newest);

// A row of the screen without the blanks at its ends.
std::u32string trimmed(std::u32string text);

}  // namespace bench
