#pragma once
// The emulated PC as one plain object: display memory and its modes, the
// keyboard buffer, speaker, printer port, files and clock. A host drives
// it; the program calls it as a DOS program calls the BIOS and DOS.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/display_memory.h"
#include "pc/files.h"
#include "pc/graphics.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace platform {

struct Machine {
  DisplayMemory memory;
  Mode mode = Mode::Text;
  Keyboard keyboard;
  GraphicsState graphics;
  FileTable files;

  // Text cursor (row 1..25, column 1..80; 1..40 in graphics) and colours.
  int row = 1, column = 1;
  int foreground = 7, background = 0;

  double nextFrame = 0;
  bool printerOpen = false;

  Host* host = nullptr;

  // Back to the state of a PC just switched on, driven by `h`.
  void reset(Host& h);

  // Display modes: text 80 x 25 (cleared to blanks on light grey on black)
  // and graphics 320 x 200 (cleared to colour 0).
  void setMode(Mode m);
  int columns() const { return mode == Mode::Text ? 80 : 40; }

  // Text output. `print` writes one item at the cursor; an item that does
  // not fit on the rest of the row starts on the next row. Nothing scrolls:
  // past row 25 the cursor stays on row 25.
  void cls();
  void locate(int r, int k);
  void color(int fg, int bg);
  void print(std::string_view text);
  void newline();

  // Direct access to display memory at B800h.
  std::uint8_t peek(long offset) const;
  void poke(long offset, int value);
  // Copies text page `from` to page `to` (pages 0 and 1).
  void copyPage(int from, int to);

  // Keyboard: the non-waiting look, function-key assignment, and the two
  // ways of waiting, both of which show the current frame first.
  std::string look();
  void assignKey(int n, std::string_view text);
  void waitForKey();
  void waitUntil(double deadline);

  // Speaker, clock and printer.
  void beep();
  void tone(double frequency, double seconds);
  double now();
  LocalTime localTime();
  void printBytes(std::span<const std::uint8_t> bytes);
  void endPrintJob();

  // Shows the frame if it differs from the one shown last, whatever wrote
  // the display memory; a graphics frame waits for its slot so that
  // drawings are shown at most 150 times a second.
  void present();

  static constexpr double kFrameInterval = 1.0 / 150;

 private:
  Host& requireHost();
  void putCharacter(std::uint8_t code);
  bool frameChanged() const;

  // The frame the host was shown last (none yet after a reset).
  std::optional<DisplayMemory> presented_;
  Mode presentedMode_ = Mode::Text;
};

}  // namespace platform
