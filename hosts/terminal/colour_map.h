#pragma once
// The PC's sixteen text colours on whatever colours a terminal has.
#include <cstdint>

#include "hosts/terminal/rgb.h"

namespace platform::terminal {

// How many colours the terminal can show, as far as the host uses them.
enum class ColourDepth { Mono, Ansi8, Ansi16, Palette256 };

ColourDepth depthFor(int colours);

// One cell's colours as terminal colour numbers, plus the attributes
// that stand in for what the colours cannot show.
struct TermColours {
  int foreground = 7, background = 0;  // -1: the terminal's own default
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const TermColours&, const TermColours&) = default;
};

TermColours mapColours(ColourDepth depth, int pcForeground, int pcBackground);

// The PC's colour as red, green, blue.
Rgb pcRgb(int pcColour);

// The ANSI colour (0..15) that carries the PC colour's meaning: PC order
// is black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps blue
// and red, cyan and yellow.
int ansiColour(int pcColour);

// The entry of the xterm 256-colour palette closest to the colour, among
// the colour cube and the grey ramp (16..255). The first sixteen entries
// are left out on purpose: themes and light schemes redefine them.
int closestPaletteEntry(Rgb colour);

}  // namespace platform::terminal
