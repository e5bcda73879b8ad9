#include "hosts/terminal/image_kitty.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace platform::terminal {
namespace {

std::vector<std::uint8_t> rgbFrame(const DisplayMemory& memory) {
  const FramePixels pixels = framePixels(memory);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const std::uint8_t colour : pixels) {
    const Rgb& c = kCgaColours[colour];
    rgb.insert(rgb.end(), {c.red, c.green, c.blue});
  }
  return rgb;
}

std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  // The pictures are large flat areas: the fastest level already packs
  // them well, and a frame is made many times a second.
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("zlib could not compress the frame");
  out.resize(size);
  return out;
}

std::string base64(const std::vector<std::uint8_t>& data) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const unsigned v = unsigned{data[i]} << 16 | unsigned{data[i + 1]} << 8 | data[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += kDigits[v & 63];
  }
  if (const std::size_t rest = data.size() - i; rest > 0) {
    const unsigned v = unsigned{data[i]} << 16 | (rest == 2 ? unsigned{data[i + 1]} << 8 : 0u);
    out += kDigits[v >> 18];
    out += kDigits[v >> 12 & 63];
    out += rest == 2 ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string encodeKitty(const DisplayMemory& memory, const ImagePlacement& placement, unsigned id) {
  const std::string payload = base64(deflate(rgbFrame(memory)));
  std::string out;
  out.reserve(payload.size() + payload.size() / kKittyChunk * 16 + 128);
  for (std::size_t at = 0; at < payload.size(); at += kKittyChunk) {
    const bool last = at + kKittyChunk >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=24,s=" + std::to_string(kFrameWidth) + ",v=" + std::to_string(kFrameHeight) +
             ",o=z,i=" + std::to_string(id) + ",p=1,c=" + std::to_string(placement.columns) +
             ",r=" + std::to_string(placement.rows) + ",C=1,";
    }
    // q=2 on every chunk: some terminals read it from the last one.
    out += last ? "m=0,q=2;" : "m=1,q=2;";
    out.append(payload, at, kKittyChunk);
    out += "\x1b\\";
  }
  return out;
}

std::string kittyDelete(unsigned id) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

}  // namespace platform::terminal
