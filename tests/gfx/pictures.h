#pragma once
// Pictures for tests and for looking at: the graphics screen and the block
// mapper's terminal frames as RGB images, written as PNG files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/display_memory.h"
#include "hosts/headless/headless_host.h"
#include "hosts/terminal/block_mapper.h"

namespace gfxtest {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel
};

// The 320 x 200 screen in the CGA default palette.
Image renderScreen(const platform::DisplayMemory& memory);
// A terminal frame, each cell 8 x 16 pixels: block characters by their
// shapes, text characters in the CP866 font doubled in height.
Image renderFrame(const platform::terminal::Frame& frame);

void writePng(const Image& image, const std::filesystem::path& path);

// The parts of a cell that a block character draws in its foreground, as
// 8 x 8 sub-cells (bit 8 * row + column, rows from the top); none for a
// character that is no block.
std::optional<std::uint64_t> blockShape(char32_t glyph);

// The memory the headless host showed at the last wait for a key.
const platform::Snapshot& lastKeyWait(const platform::HeadlessHost& host);

// The UTF-8 text of one terminal row.
std::string rowText(const platform::terminal::Frame& frame, int row);

}  // namespace gfxtest
