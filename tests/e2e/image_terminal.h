#pragma once
// A terminal that shows images, as far as the program can tell from its
// side of the pseudo-terminal: it answers the program's image queries as a
// sixel terminal, a kitty terminal, a plain one or none at all would, and
// keeps every image, deletion and clearing the program sends, in order.
// Where it is told to, it also speaks kitty's keyboard protocol: it answers
// the query of the keyboard flags and keeps a stack of them for each of
// its two screens, as kitty does.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "pc/display_memory.h"
#include "hosts/terminal/image_frame.h"

namespace e2e {

// How a terminal answers.
struct Profile {
  const char* name = "";
  bool answers = true;     // false: it answers nothing at all
  std::string attributes;  // its device attributes answer
  bool kitty = false;      // it answers the kitty graphics query OK
  int cellWidth = 0, cellHeight = 0;  // its answer to the cell-size query, if any
  // Where set, the cell size also comes with the window size (TIOCGWINSZ),
  // as xterm, foot and kitty give it.
  bool windowPixels = false;
  // Set: the terminal speaks kitty's keyboard protocol, and these are the
  // flags it starts with on each screen.
  std::optional<int> keyboardFlags;
  // Set: the terminal holds its answers until the program has drawn
  // something (a printable byte has come).
  bool answersAfterDrawing = false;
  // Seconds each answer takes to come back, as over a link (0: at once).
  double answerDelay = 0;
};

Profile sixelTerminal();   // xterm -ti vt340: attribute 4, cells of 10 x 20
Profile kittyTerminal();   // kitty: its graphics answered, cells of 10 x 20
Profile plainTerminal();   // device attributes without 4, no kitty, no cell size
Profile silentTerminal();  // no answers at all
// A terminal that speaks kitty's keyboard protocol and shows no images:
// its flags start at 0, it answers the device attributes without sixel.
Profile keyboardTerminal();

// The answers the profile's terminal gives to the program's queries, in the
// order it gives them.
std::string answersOf(const Profile& profile);

struct SentImage {
  enum class Kind { Sixel, Kitty } kind = Kind::Sixel;
  std::size_t at = 0;           // where it begins in the program's output
  int row = -1, column = -1;    // the cell the cursor was sent to for it, from 0
  std::string bytes;            // the sixel DCS, or the kitty commands one after another
};

// The keyboard flags of one screen and the stack of earlier ones.
struct KeyboardModes {
  int flags = 0;
  std::vector<int> stack;
  friend bool operator==(const KeyboardModes&, const KeyboardModes&) = default;
};

// What the terminal was sent: images, kitty deletions, whole-screen
// clearings and the queries, each with where in the output it began.
struct Received {
  std::vector<SentImage> images;
  std::vector<std::size_t> kittyDeletes, clears;
  int kittyQueries = 0, cellQueries = 0, attributeQueries = 0;
  std::optional<double> firstQueryAt;  // on the steady clock
  // The keyboard protocol: queries of the flags, pushes and pops, and each
  // screen's modes now (main, alternate).
  int keyboardQueries = 0, keyboardPushes = 0, keyboardPops = 0;
  KeyboardModes mainScreen, alternateScreen;
  bool alternate = false;  // the alternate screen is shown
  // Status reports asked for (ESC [ 5 n).
  int statusQueries = 0;
  // Where the first printable byte came, and where the first answer went.
  std::optional<std::size_t> firstDrawnAt, answeredAt;
  // The flags in force on the screen shown now.
  int keyboardFlags() const { return (alternate ? alternateScreen : mainScreen).flags; }
  std::size_t bytes = 0;
  // The offset of the first clearing or deletion after `at`, if any.
  std::optional<std::size_t> takenAwayAfter(std::size_t at) const;
};

// Installs the profile into terminal options: the terminal's answers in
// place of libvterm's own, and a reader of the output stream. The returned
// record fills as the program writes.
std::shared_ptr<const Received> script(TerminalOptions& options, const Profile& profile);

// An image as the terminal shows it: its size in pixels and their colours.
struct ShownImage {
  int width = 0, height = 0;
  std::vector<platform::terminal::Rgb> pixels;  // row by row
  // kitty only: the cells it is scaled to
  int columns = 0, rows = 0;
  // How far a colour level may be off: sixel gives colours in whole
  // percent, kitty in bytes.
  int tolerance = 0;
};
// The bytes of base64 text; throws where it is not well-formed base64.
std::vector<std::uint8_t> unbase64(std::string_view s);

// Decodes a sixel image with libsixel, or a kitty transmission by its
// base64 and zlib; throws where the bytes are not a well-formed image.
ShownImage decodeImage(const SentImage& image);

// How many pixels of `shown` differ from display memory's graphics screen
// scaled to the image's size, each image pixel taking the frame pixel
// (x * 320 / width, y * 200 / height).
int differingPixels(const ShownImage& shown, const platform::DisplayMemory& memory);

}  // namespace e2e
