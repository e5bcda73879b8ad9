#include "tools/png/png_file.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace pngfile {
namespace {

void be32(std::string& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(v >> s & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  be32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  be32(out, static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

void write(const std::filesystem::path& path, int width, int height, Channels channels,
           std::span<const std::uint8_t> pixels) {
  const auto stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  if (width <= 0 || height <= 0 || pixels.size() != stride * static_cast<std::size_t>(height))
    throw std::runtime_error("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels needs " + std::to_string(stride * static_cast<std::size_t>(height)) +
                             " bytes, not " + std::to_string(pixels.size()));
  std::string raw;
  raw.reserve((stride + 1) * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(pixels.data() + y * stride), stride);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("cannot compress the picture for " + path.string());
  packed.resize(size);

  std::string header;
  be32(header, static_cast<std::uint32_t>(width));
  be32(header, static_cast<std::uint32_t>(height));
  header += '\x08';                                          // 8 bits a sample
  header += channels == Channels::Rgba ? '\x06' : '\x02';    // RGBA or RGB
  header += std::string("\x00\x00\x00", 3);                  // deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << png;
  // A write error may show only when the buffer goes out.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace pngfile
