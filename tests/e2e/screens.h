#pragma once
// What the terminal should show, taken from the same program run on the
// headless host, and the comparison of the terminal's cells with it.
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/headless/headless_host.h"
#include "platform/keyboard.h"

namespace e2e {

// Display memory at each of the program's waits for a key when the
// headless host gives it `keys`, one at each such wait, in order; the run
// ends where the keys do. `directory` holds the data files.
std::vector<platform::Snapshot> headlessKeyWaits(const std::vector<platform::KeyEvent>& keys,
                                                 const std::filesystem::path& directory = RUNA_DATA_DIR);

// Every wait of the same kind of run, pauses included.
std::vector<platform::Snapshot> headlessWaits(const std::vector<platform::KeyEvent>& keys,
                                              const std::filesystem::path& directory = RUNA_DATA_DIR);

// The cells of the terminal that differ from what the host shows for
// `memory` at the terminal's present size: every glyph, every background,
// and the foreground of every cell that is not blank. The date and the
// time of the main screen's header are passed over, as two runs differ
// there. Up to `listed` of the differences are described in `report`.
int differingCells(const Terminal& t, const platform::Snapshot& expected, std::string* report = nullptr,
                   int listed = 8);

// Checks, as test expectations, that the terminal is as a fresh one: lines
// edited and echoed, signals from the keyboard, output post-processed, the
// normal screen and a visible cursor.
void expectRestored(const Terminal& t);

}  // namespace e2e
