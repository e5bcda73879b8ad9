#pragma once
// Whether the terminal repeats the character before (ECMA-48's REP, CSI n
// b) as its terminfo entry promises. Many that take xterm's entry do not:
// tmux repeats only ASCII, screen nothing at all, and each run they drop
// is a hole in the picture (a box's line, a row's blanks). So the host
// asks once at start, by drawing a character and repeating it, and the
// writer repeats only what the terminal was seen to repeat.
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_answers.h"

namespace platform::terminal {

// The runs the terminal repeats right: none, those of ASCII characters,
// every one.
enum class Repeats { None, Ascii, All };

// The repeat as xterm's entry and ECMA-48 have it (the character, then
// CSI count - 1 b): the one the probe tries, so the only one it vouches for.
inline constexpr std::string_view kEcma48Repeat = "%p1%c\x1b[%p2%{1}%-%db";

// A box line (U+2550, as the program's frames have it) on the second row
// and a repeat of it, then an ASCII letter and a repeat of it, each
// followed by a report of where the cursor stands; the box line alone on
// the third row and a report, which tells how wide the terminal takes it;
// both rows erased again. Each repeat comes right after its character, as
// the writer sends them: after anything else ECMA-48 leaves a repeat's
// effect open. Never on the first row: a report from there (ESC [ 1 ; 3 R)
// is also how a terminal sends Alt+F3. A terminal that does not know REP
// ignores it, as any control sequence it does not know, and its cursor
// stays where the character left it.
inline constexpr std::string_view kRepeatProbe =
    "\x1b[2;1H\xe2\x95\x90\x1b[1b\x1b[6nx\x1b[1b\x1b[6n"
    "\x1b[3;1H\xe2\x95\x90\x1b[6n"
    "\x1b[2;1H\x1b[K\x1b[3;1H\x1b[K";
inline constexpr int kRepeatProbeReports = 3;
// The probe needs a screen of this many rows at least.
inline constexpr int kRepeatProbeRows = 3;

// What the probe's cursor reports, in the order they came, say the
// terminal repeats; nothing until all of them are in.
std::optional<Repeats> repeatsFrom(const std::vector<ImageAnswers::Place>& reports);

}  // namespace platform::terminal
