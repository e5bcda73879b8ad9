#pragma once
// Whether the terminal's erases fill with the background colour in force,
// as the terminfo entry's `bce` promises. GNU screen, often run under
// xterm's entry (exported in a shell's start-up file, or carried in by
// ssh), leaves the cells it erases in its own default colours, and, told
// to fill them (`defbce on`), draws them as a glyph of a character set
// nobody chose. It says what it is in its secondary device attributes,
// asked at start: where it does, blanks are written as spaces.
#include "hosts/terminal/terminal_answers.h"

namespace platform::terminal {

// The kind of terminal GNU screen gives in its secondary device
// attributes (ESC [ > 83 ; version ; 0 c); tmux gives 84, and fills.
inline constexpr int kGnuScreenKind = 83;

// Whether erases may stand for blanks in colour: the entry's word holds
// unless the terminal has said it is one that does not keep it.
bool erasesInColour(const ImageAnswers& answers);

}  // namespace platform::terminal
