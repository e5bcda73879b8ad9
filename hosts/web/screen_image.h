#pragma once
// The PC's screen as the pixels of a VGA monitor: the 80 x 25 text page in
// the 8 x 16 font, or the 320 x 200 graphics screen with every pixel
// doubled, both 640 x 400.
#include <cstdint>
#include <span>

#include "pc/display_memory.h"

namespace platform::web {

inline constexpr int kImageWidth = 640, kImageHeight = 400;
inline constexpr int kCellWidth = 8, kCellHeight = 16;
// The PC's blink: 16 frames on, 16 off, at 70 frames a second.
inline constexpr int kBlinkMilliseconds = 229;
inline constexpr std::size_t kImageBytes = static_cast<std::size_t>(kImageWidth) * kImageHeight * 4;

// Draws the screen as RGBA bytes, row by row (`rgba` holds kImageBytes).
// With `blinkOn` clear, the glyphs of blinking text cells show in their
// background colour, as in the dark half of the PC's blink.
void drawScreen(const DisplayMemory& memory, Mode mode, bool blinkOn, std::span<std::uint8_t> rgba);

// Whether some cell of the text page blinks, so that the blink needs a
// clock at all.
bool anyBlinking(const DisplayMemory& memory, Mode mode);

}  // namespace platform::web
