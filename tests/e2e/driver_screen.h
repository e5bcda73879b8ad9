#pragma once
// What the drivers of the terminal host show: lines of ASCII text from the
// top row down, light grey on black, on the PC's text screen.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "pc/display_memory.h"
#include "hosts/terminal/terminal_host.h"

namespace e2e {

// Each line is cut at the screen's 80 columns.
inline void showLines(platform::terminal::TerminalHost& host, std::initializer_list<std::string_view> lines) {
  platform::DisplayMemory memory;
  int row = 1;
  for (const std::string_view text : lines) {
    for (std::size_t i = 0; i < text.size() && i < 80; ++i) {
      const auto at = platform::DisplayMemory::cellOffset(0, row, static_cast<int>(i) + 1);
      memory.bytes[at] = static_cast<std::uint8_t>(text[i]);
      memory.bytes[at + 1] = 7;
    }
    ++row;
  }
  host.present(memory, platform::Mode::Text);
}

}  // namespace e2e
