#pragma once
// The colours of the PC's colour display: the sixteen text colours as the
// adapter shows them, and the default palette of the CGA graphics mode.
#include <cstdint>

namespace platform {

// PC colour 0..15 as 0xRRGGBB; brown is the adapter's darkened yellow.
std::uint32_t pcColourRgb(int pcColour);

// The PC colour that shows CGA colour 0..3 of the default palette (the
// bright cyan, magenta and white one).
std::uint8_t cgaPcColour(int cgaColour);

}  // namespace platform
