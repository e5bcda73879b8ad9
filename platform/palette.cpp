#include "platform/palette.h"

#include <array>
#include <cstddef>

namespace platform {
namespace {

constexpr std::array<std::uint32_t, 16> kPcColours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr std::array<std::uint8_t, 4> kCgaPalette = {0, 11, 13, 15};

}  // namespace

std::uint32_t pcColourRgb(int pcColour) { return kPcColours[static_cast<std::size_t>(pcColour & 15)]; }

std::uint8_t cgaPcColour(int cgaColour) { return kCgaPalette[static_cast<std::size_t>(cgaColour & 3)]; }

}  // namespace platform
