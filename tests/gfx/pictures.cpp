#include "pictures.h"

#include <array>
#include <stdexcept>

#include "pc/cp866.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "tools/png/png_file.h"

namespace gfxtest {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// The PC's 16 colours as a CGA monitor shows them.
constexpr std::array<Rgb, 16> kPc = {{{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                                      {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                                      {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                                      {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}}};
constexpr std::array<int, 4> kCga = {0, 11, 13, 15};

std::uint64_t rowsMask(int from, int to) {  // rows [from, to), all columns
  std::uint64_t m = 0;
  for (int r = from; r < to; ++r) m |= 0xFFull << (8 * r);
  return m;
}
std::uint64_t columnsMask(int from, int to) {
  std::uint64_t m = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = from; c < to; ++c) m |= 1ull << (8 * r + c);
  return m;
}

void put(Image& image, int x, int y, const Rgb& colour) {
  const auto at = static_cast<std::size_t>((y * image.width + x) * 3);
  image.rgb[at] = colour[0];
  image.rgb[at + 1] = colour[1];
  image.rgb[at + 2] = colour[2];
}

}  // namespace

std::optional<std::uint64_t> blockShape(char32_t g) {
  const std::uint64_t ul = rowsMask(0, 4) & columnsMask(0, 4), ur = rowsMask(0, 4) & columnsMask(4, 8);
  const std::uint64_t ll = rowsMask(4, 8) & columnsMask(0, 4), lr = rowsMask(4, 8) & columnsMask(4, 8);
  switch (g) {
    case U' ': return 0;
    case U'█': return ~0ull;
    case U'▘': return ul;
    case U'▝': return ur;
    case U'▖': return ll;
    case U'▗': return lr;
    case U'▀': return ul | ur;
    case U'▄': return ll | lr;
    case U'▌': return ul | ll;
    case U'▐': return ur | lr;
    case U'▚': return ul | lr;
    case U'▞': return ur | ll;
    case U'▛': return ul | ur | ll;
    case U'▜': return ul | ur | lr;
    case U'▙': return ul | ll | lr;
    case U'▟': return ur | ll | lr;
    case U'▔': return rowsMask(0, 1);
    case U'▕': return columnsMask(7, 8);
    default: break;
  }
  if (g >= U'▁' && g <= U'▇') return rowsMask(8 - static_cast<int>(g - 0x2580), 8);
  if (g >= U'▉' && g <= U'▏') return columnsMask(0, static_cast<int>(0x2590 - g));
  return std::nullopt;
}

Image renderScreen(const platform::DisplayMemory& memory) {
  Image image{320, 200, std::vector<std::uint8_t>(320 * 200 * 3)};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) put(image, x, y, kPc[static_cast<std::size_t>(kCga[static_cast<std::size_t>(platform::getPixel(memory, x, y))])]);
  return image;
}

Image renderFrame(const platform::terminal::Frame& frame) {
  Image image{frame.columns() * 8, frame.rows() * 16,
              std::vector<std::uint8_t>(static_cast<std::size_t>(frame.columns() * 8 * frame.rows() * 16 * 3))};
  for (int r = 0; r < frame.rows(); ++r) {
    for (int c = 0; c < frame.columns(); ++c) {
      const auto& cell = frame.at(c, r);
      const Rgb fg = kPc[cell.foreground & 15], bg = kPc[cell.background & 15];
      const auto shape = blockShape(cell.glyph);
      const auto code = platform::cp866::fromUnicode(cell.glyph, true);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          bool on = false;
          if (shape)
            on = *shape >> (8 * (y / 2) + x) & 1;
          else if (code)
            on = platform::glyphRows(*code)[static_cast<std::size_t>(y / 2)] >> (7 - x) & 1;
          put(image, c * 8 + x, r * 16 + y, on ? fg : bg);
        }
      }
    }
  }
  return image;
}

void writePng(const Image& image, const std::filesystem::path& path) {
  pngfile::write(path, image.width, image.height, pngfile::Channels::Rgb, image.rgb);
}

const platform::Snapshot& lastKeyWait(const platform::HeadlessHost& host) {
  for (auto it = host.snapshots.rbegin(); it != host.snapshots.rend(); ++it)
    if (it->forKey) return *it;
  throw std::runtime_error("the program never waited for a key");
}

std::string rowText(const platform::terminal::Frame& frame, int row) {
  std::string text;
  for (int c = 0; c < frame.columns(); ++c) platform::cp866::appendUtf8(text, frame.at(c, row).glyph);
  return text;
}

}  // namespace gfxtest
