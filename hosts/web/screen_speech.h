#pragma once
// What a screen reader should say when the screen changes: what changed
// for a person looking at it, in words, never the frame's lines. In a list
// with a bar, the entry under the bar and its place ("Белки крови, 2 из
// 16"); in a framed text, the lines that came into view; elsewhere the rows
// that changed. Nothing when nothing a person would notice changed.
#include <string>

#include "pc/display_memory.h"

namespace platform::web {

struct Frame {
  const DisplayMemory& memory;
  Mode mode;
};

// UTF-8, lines separated by newlines; empty when there is nothing to say.
std::string spokenChange(const Frame& before, const Frame& after);

}  // namespace platform::web
