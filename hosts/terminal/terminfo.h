#pragma once
// The terminal's control strings, as its terminfo entry gives them, for
// the screen writer; read once the terminal has been set up (ncurses'
// newterm or setupterm), formatted with ncurses' tiparm.
#include <string>

#include "hosts/terminal/colour_map.h"

namespace platform::terminal {

struct Capabilities {
  // Cursor addressing and movement.
  std::string cup, hpa, cuf, cub1;
  // Scrolling: the scrolling region, forward and reverse, by one or many.
  std::string csr, ind, indn, ri, rin;
  // Erasing: to the end of the line, some characters, the whole screen.
  std::string el, ech, clear;
  // Attributes and colours; exitReverse ends reverse video alone, where
  // the terminal's standout is reverse video and ends with SGR 27.
  std::string sgr0, bold, rev, blink, setaf, setab, op, exitReverse;
  // The preceding character repeated (its character parameter left out:
  // what formatting the capability puts before the count).
  std::string rep;
  // Automatic margins off and on (for the bottom right cell).
  std::string rmam, smam;
  // Inserting: one blank, some blanks, insert mode on and off (the bottom
  // right cell where the margins cannot be turned off).
  std::string ich1, ich, smir, rmir;
  // The region, scrolling by one, in ECMA-48's own form, where a parameter
  // left out means the default: the whole screen, one line.
  std::string csrWhole, ind1, ri1;
  // Erasing fills with the background colour in force.
  bool bce = false;
  // Writing the last column wraps (am), but only with the next character
  // (xenl).
  bool am = false, xenl = false;
  ColourDepth depth = ColourDepth::Mono;
  // A line feed moves the cursor one row down and nothing else: the entry
  // says so (cud1 is a line feed) and the terminal's line discipline does
  // not add a carriage return to it (which the host tells).
  bool lineFeedDown = false;
};

// The capabilities of the terminal set up last; `depth` is how many of its
// colours the host uses.
Capabilities readCapabilities(ColourDepth depth);

// A string capability of the terminal set up last, padding taken out;
// empty where the terminal has none.
std::string capabilityString(const char* name);

// A capability with its parameters filled in, padding taken out; empty for
// an empty capability.
std::string formatted(const std::string& capability, int first, int second = 0);

// terminfo strings may carry padding ($<5>) meant for tputs; written raw
// they would show as text.
std::string withoutPadding(const char* capability);

}  // namespace platform::terminal
