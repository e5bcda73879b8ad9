#pragma once
// The graphics screen as a sixel image: four colour registers, every pixel
// painted (so a new frame covers the old one in place), runs compressed.
// The encoder is the host's own: for four colours it is small, and its
// output is exactly the frame.
#include <string>

#include "pc/display_memory.h"

namespace platform::terminal {

// The frame scaled to width x height pixels, each pixel taking the frame's
// pixel (x * 320 / width, y * 200 / height): whole factors where the sizes
// are multiples of the frame, nearest neighbour otherwise. width and height
// are at least 1.
std::string encodeSixel(const DisplayMemory& memory, int width, int height);

}  // namespace platform::terminal
