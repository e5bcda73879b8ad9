#pragma once
// The graphics screen as a kitty image: the frame's own 320 x 200 RGB
// pixels, zlib-compressed, scaled by the terminal to the cells it is placed
// on. Every frame uses the same image and placement id, so a new frame
// replaces the old one where it stands.
#include <string>

#include "pc/display_memory.h"
#include "hosts/terminal/image_frame.h"

namespace platform::terminal {

inline constexpr unsigned kKittyImageId = 0x52554E41;  // "RUNA"
inline constexpr std::size_t kKittyChunk = 4096;       // base64 bytes per escape

// Transmits and shows the frame over placement.columns x placement.rows
// cells at the cursor, without moving the cursor and without replies.
std::string encodeKitty(const DisplayMemory& memory, const ImagePlacement& placement,
                        unsigned id = kKittyImageId);

// Takes the image off the screen and out of the terminal's memory.
std::string kittyDelete(unsigned id = kKittyImageId);

}  // namespace platform::terminal
