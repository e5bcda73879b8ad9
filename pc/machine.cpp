#include "pc/machine.h"

#include <algorithm>

#include "pc/run_error.h"

namespace platform {

void Machine::reset(Host& h) {
  memory = DisplayMemory{};
  mode = Mode::Text;
  keyboard = Keyboard{};
  graphics = GraphicsState{};
  // The files of an earlier run belong to its host.
  files.keeper = nullptr;
  files.closeAll();
  files = FileTable{};
  files.keeper = h.fileKeeper();
  row = column = 1;
  foreground = 7;
  background = 0;
  presented_.reset();
  nextFrame = 0;
  printerOpen = false;
  host = &h;
  cls();
}

Host& Machine::requireHost() {
  if (host == nullptr) raiseError(err::kDeviceUnavailable);
  return *host;
}

void Machine::setMode(Mode m) {
  if (m == Mode::Graphics && !requireHost().colourGraphics()) raiseError(err::kIllegalFunctionCall);
  memory.bytes.fill(0);
  mode = m;
  foreground = m == Mode::Text ? 7 : 3;
  background = 0;
  graphics = GraphicsState{};
  cls();
}

void Machine::cls() {
  if (mode == Mode::Text) {
    const auto attr = static_cast<std::uint8_t>(background * 16 + foreground);
    for (std::size_t i = 0; i < DisplayMemory::kTextPageBytes; i += 2) {
      memory.bytes[i] = ' ';
      memory.bytes[i + 1] = attr;
    }
  } else {
    memory.bytes.fill(0);
  }
  row = column = 1;
}

void Machine::locate(int r, int k) {
  if (r < 1 || r > DisplayMemory::kRows || k < 1 || k > columns()) raiseError(err::kIllegalFunctionCall);
  row = r;
  column = k;
}

void Machine::color(int fg, int bg) {
  const int maxFg = mode == Mode::Text ? 15 : 3;
  if (fg < 0 || fg > maxFg || bg < 0 || bg > 15) raiseError(err::kIllegalFunctionCall);
  foreground = fg;
  background = bg;
}

void Machine::putCharacter(std::uint8_t code) {
  if (mode == Mode::Text) {
    const auto at = DisplayMemory::cellOffset(0, row, column);
    memory.bytes[at] = code;
    memory.bytes[at + 1] = static_cast<std::uint8_t>(background * 16 + foreground);
  } else {
    drawGlyph(memory, row, column, code, foreground);
  }
  if (++column > columns()) newline();
}

void Machine::print(std::string_view text) {
  const int room = columns() - column + 1;
  if (column > 1 && static_cast<int>(text.size()) > room) newline();
  if (mode != Mode::Text) {
    for (const char ch : text) putCharacter(static_cast<std::uint8_t>(ch));
    return;
  }
  // The text screen a row at a time (the viewers write thousands of cells
  // for every key).
  const auto attribute = static_cast<std::uint8_t>(background * 16 + foreground);
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(columns() - column + 1));
    std::uint8_t* cell = memory.bytes.data() + DisplayMemory::cellOffset(0, row, column);
    for (std::size_t i = 0; i < n; ++i, cell += 2) {
      cell[0] = static_cast<std::uint8_t>(text[i]);
      cell[1] = attribute;
    }
    text.remove_prefix(n);
    column += static_cast<int>(n);
    if (column > columns()) newline();
  }
}

void Machine::newline() {
  column = 1;
  if (row < DisplayMemory::kRows) ++row;
}

std::uint8_t Machine::peek(long offset) const {
  if (offset < 0 || offset > 65535) raiseError(err::kIllegalFunctionCall);
  // Beyond the 16 KiB the CGA memory repeats itself.
  return memory.bytes[static_cast<std::size_t>(offset) % DisplayMemory::kSize];
}

void Machine::poke(long offset, int value) {
  if (offset < 0 || offset > 65535 || value < 0 || value > 255) raiseError(err::kIllegalFunctionCall);
  memory.bytes[static_cast<std::size_t>(offset) % DisplayMemory::kSize] = static_cast<std::uint8_t>(value);
}

void Machine::copyPage(int from, int to) {
  if (mode != Mode::Text || from < 0 || from >= DisplayMemory::kTextPages || to < 0 ||
      to >= DisplayMemory::kTextPages)
    raiseError(err::kIllegalFunctionCall);
  const auto src = memory.bytes.begin() + from * DisplayMemory::kPageSize;
  std::copy(src, src + DisplayMemory::kPageSize, memory.bytes.begin() + to * DisplayMemory::kPageSize);
}

std::string Machine::look() {
  if (keyboard.empty()) requireHost().pollKeys(keyboard);
  return keyboard.look();
}

void Machine::assignKey(int n, std::string_view text) { keyboard.assign(n, text); }

void Machine::waitForKey() {
  present();
  while (keyboard.empty()) requireHost().waitInput(keyboard, std::nullopt);
}

void Machine::waitUntil(double deadline) {
  present();
  if (keyboard.empty() && now() < deadline) requireHost().waitInput(keyboard, deadline);
}

bool Machine::frameChanged() const {
  return !presented_ || presentedMode_ != mode || !memory.showsSame(*presented_, mode);
}

void Machine::present() {
  if (!frameChanged()) return;
  Host& h = requireHost();
  if (mode == Mode::Graphics) {
    // Keys that arrive meanwhile stay in the buffer for the next look.
    while (h.now() < nextFrame) h.waitInput(keyboard, nextFrame);
    nextFrame = h.now() + kFrameInterval;
  }
  h.present(memory, mode);
  presented_ = memory;
  presentedMode_ = mode;
}

void Machine::beep() { requireHost().beep(); }

void Machine::tone(double frequency, double seconds) {
  if (frequency < 37 || frequency > 32767 || seconds < 0) raiseError(err::kIllegalFunctionCall);
  requireHost().tone(frequency, seconds);
}

double Machine::now() { return requireHost().now(); }

LocalTime Machine::localTime() { return requireHost().localTime(); }

void Machine::printBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  PrinterDevice& device = requireHost().printer();
  if (!printerOpen) {
    device.open();
    printerOpen = true;
  }
  device.write(bytes);
}

void Machine::endPrintJob() {
  if (printerOpen) requireHost().printer().endJob();
}

}  // namespace platform
