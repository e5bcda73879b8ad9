#pragma once
// PNG files for the pictures the tools and the tests make (the icon, the
// README's screens): 8-bit RGB or RGBA, unfiltered, compressed with zlib.
#include <cstdint>
#include <filesystem>
#include <span>

namespace pngfile {

enum class Channels { Rgb = 3, Rgba = 4 };

// `pixels` holds width x height pixels row by row, top row first; throws
// std::runtime_error when the file cannot be written.
void write(const std::filesystem::path& path, int width, int height, Channels channels,
           std::span<const std::uint8_t> pixels);

}  // namespace pngfile
