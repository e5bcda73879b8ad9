#pragma once
// The terminal's screen: set up and left through ncursesw (its terminfo
// database, the terminal's modes, the alternate screen), its cells drawn by
// a writer of the host's own from the terminal's terminfo strings, which
// sends less than ncurses' own update does (ncurses sets both colours on
// every change and ends every update with an attribute reset). Input is
// not read through ncurses (the host decodes the raw bytes itself), so
// ncurses never waits on the keyboard and never sees a key.
#include <cstdio>
#include <optional>
#include <string>

#include "hosts/terminal/frame.h"
#include "hosts/terminal/screen_writer.h"

struct screen;

namespace platform::terminal {

class CursesScreen {
 public:
  // With `sizeFromTerminal`, the screen starts at the size the terminal
  // reports; without, at its terminfo entry's (for a terminal whose own
  // report is not to be believed).
  CursesScreen(std::FILE* out, std::FILE* in, bool sizeFromTerminal = true);
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  int columns() const;
  int rows() const;

  // The terminal's new size; the next update draws everything.
  void resize(int columns, int rows);
  // The next update draws every cell again, whatever the terminal shows.
  void repaintAll();
  // The bytes that make the terminal show `frame` (of columns() x rows()
  // cells), for the caller to write; only what differs from what it shows
  // goes.
  std::string update(const Frame& frame);
  void bell();
  // The terminal keeps left and right margins, their mode on.
  void useMargins(bool usable) { writer_->useMargins(usable); }
  // The terminal's entry repeats characters by ECMA-48's REP, which the
  // writer leaves alone until the terminal has been seen to do it right;
  // then the runs it repeats right.
  bool promisesRepeats() const { return promisesRepeats_; }
  void useRepeats(Repeats reach) { writer_->useRepeats(reach); }
  // Whether the terminal's erases fill with the colour in force, as its
  // entry may promise.
  void useBackgroundErase(bool fills) { writer_->useBackgroundErase(fills); }
  // Sets the terminal's modes that the screen runs in again (a shell may
  // have set its own while the program was stopped).
  void resumeModes();

  // What a dying program writes to leave this screen: attributes off, the
  // cursor visible, the alternate screen left (or, without one, the cursor
  // put below the picture).
  std::string restoreBytes() const;
  // What clears the whole terminal, images drawn over the cells included.
  std::string clearBytes() const;
  // The terminal type the screen was set up for (the terminfo name), and
  // the colours its entry gives (0 or less: none).
  std::string typeName() const;
  int colours() const { return colours_; }
  // Leaves the screen (idempotent).
  void end();

 private:
  void keepSize(int columns, int rows);

  ::screen* screen_ = nullptr;
  int columns_ = 0, rows_ = 0;
  std::optional<ScreenWriter> writer_;
  bool ended_ = false;
  bool promisesRepeats_ = false;
  int colours_ = 0;
};

}  // namespace platform::terminal
