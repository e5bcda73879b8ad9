#pragma once
// What the terminal should show, taken from the same program run on the
// headless host, and the comparison of the terminal's cells with it.
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "hosts/headless/headless_host.h"
#include "pc/keyboard.h"
#include "tests/support/build_tree.h"
#include "tests/support/pc_screen.h"

namespace e2e {

// Display memory at each of the program's waits for a key when the
// headless host gives it `keys`, one at each such wait, in order; the run
// ends where the keys do. `directory` holds the data files.
std::vector<platform::Snapshot> headlessKeyWaits(const std::vector<platform::KeyEvent>& keys,
                                                 const std::filesystem::path& directory = runatest::dataDir());

// Every wait of the same kind of run, pauses included.
std::vector<platform::Snapshot> headlessWaits(const std::vector<platform::KeyEvent>& keys,
                                              const std::filesystem::path& directory = runatest::dataDir());

// The main screen header's date (columns 9..18) and time (71..78) on row
// 1, which two runs show differently.
bool clockField(int row, int column);

// The cells of the terminal that differ from what it is to show for the
// snapshot at its present size: a text screen is display memory read
// through the tests' own code page, centred, or the one-line notice where
// it does not fit; a graphics screen is the block mapper's picture of it
// (whose own tests read the pixels back out of it). Compared are every
// glyph, every background, and the foreground of every cell that is not
// blank, the terminal's colours read back as `pc` says. The header's
// date and time are passed over. Up to `listed` of the differences are
// described in `report`.
int differingCells(const Terminal& t, const platform::Snapshot& expected, std::string* report = nullptr,
                   int listed = 8, const runatest::PcScreen& pc = runatest::kPcScreen);

// A glyph that shows as nothing: a blank or a no-break space.
bool blank(char32_t glyph);

// Whether the terminal shows a topic: its hint line offers printing.
bool inTopic(const Terminal& t);

// Whether the terminal shows the opening picture, by its first letter or by
// its last caption, which stands until a key: a reader that falls behind
// may never see the letter, which the picture's later circles cross.
bool showsOpeningPicture(const Terminal& t);

// Checks, as test expectations, that the terminal is as a fresh one: lines
// edited and echoed, signals from the keyboard, output post-processed, the
// normal screen and a visible cursor.
void expectRestored(const Terminal& t);

// The same of the terminal the keys come from, where it is another one:
// lines edited and echoed, signals from the keyboard.
void expectInputRestored(const Terminal& t);

// Esc in the menu, then keys until the farewell has ended: status 0 and
// the terminal as it was found (expectRestored).
void expectLeftThroughTheFarewell(Terminal& t);

// The signals whose default would end the program, real-time ones
// included: the four a user meets most (TERM, HUP, SEGV, ABRT) first, as
// many as kUsualSignals.
const std::vector<int>& endingSignals();
inline constexpr std::size_t kUsualSignals = 4;

// Sends the program `signal`; checks, as test expectations, that it ended
// by that signal and left the terminal as a fresh one (expectRestored).
void expectEndedBy(Terminal& t, int signal);

}  // namespace e2e
