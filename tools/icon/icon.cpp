// runa_icon OUTDIR SIZE...: the program's icon, made from its opening picture. The
// program runs on the headless host until the picture waits for its key;
// the four discs with their letters are cut out of that screen and laid
// two by two, R U over N A. Written as OUTDIR/runa.svg (each CGA pixel a
// rectangle, so it scales without blurring) and OUTDIR/NxN/runa.png for
// each size asked for.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.h"
#include "pc/graphics.h"
#include "hosts/headless/headless_host.h"
#include "pc/palette.h"
#include "tools/png/png_file.h"

namespace {

namespace fs = std::filesystem;

// Where the opening picture puts its discs, and how far around each centre
// a tile reaches: one black pixel beyond the disc on every side.
constexpr std::array<int, 4> kDiscX = {108, 140, 172, 204};
constexpr int kDiscY = 100;
constexpr int kHalfWidth = 11, kHalfHeight = 9;
constexpr int kTileWidth = 2 * kHalfWidth + 1, kTileHeight = 2 * kHalfHeight + 1;
constexpr int kWidth = 2 * kTileWidth, kHeight = 2 * kTileHeight;
// A CGA pixel on a 4:3 screen is 1.2 times as tall as it is wide.
constexpr double kPixelAspect = 1.2;

using Rgb = std::array<std::uint8_t, 3>;
// The graphics screen's four colours, as every host shows them.
constexpr std::array<Rgb, 4> kPalette = [] {
  std::array<Rgb, 4> palette{};
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t rgb = platform::pcColourRgb(platform::cgaPcColour(i));
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                            static_cast<std::uint8_t>(rgb)};
  }
  return palette;
}();
constexpr int kClear = -1;

// The icon in CGA colours; kClear where the picture's black background
// shows around the discs (the black behind each letter stays).
using Picture = std::array<std::array<int, kWidth>, kHeight>;

platform::DisplayMemory openingPicture() {
  platform::HeadlessHost host;
  try {
    runa::run(host, fs::temp_directory_path());
    throw std::runtime_error("the program ended without waiting for a key");
  } catch (const platform::Starved&) {
    // The opening picture's last wait: no key was scripted for it.
  }
  if (host.snapshots.empty() || !host.snapshots.back().forKey || host.snapshots.back().mode != platform::Mode::Graphics)
    throw std::runtime_error("the program did not wait for a key in its opening picture");
  return host.snapshots.back().memory;
}

// Makes the background around the discs clear, from the tile's edges in.
void clearFrom(Picture& picture, int x, int y, int x0, int y0) {
  std::vector<std::pair<int, int>> todo{{x, y}};
  while (!todo.empty()) {
    const auto [px, py] = todo.back();
    todo.pop_back();
    if (px < x0 || py < y0 || px >= x0 + kTileWidth || py >= y0 + kTileHeight) continue;
    int& pixel = picture[static_cast<std::size_t>(py)][static_cast<std::size_t>(px)];
    if (pixel != 0) continue;
    pixel = kClear;
    todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
  }
}

Picture cutDiscs(const platform::DisplayMemory& screen) {
  Picture picture{};
  for (std::size_t i = 0; i < kDiscX.size(); ++i) {
    const int x0 = static_cast<int>(i % 2) * kTileWidth, y0 = static_cast<int>(i / 2) * kTileHeight;
    int disc = 0;
    for (int y = 0; y < kTileHeight; ++y)
      for (int x = 0; x < kTileWidth; ++x) {
        const int colour = platform::getPixel(screen, kDiscX[i] - kHalfWidth + x, kDiscY - kHalfHeight + y);
        const bool edge = x == 0 || y == 0 || x == kTileWidth - 1 || y == kTileHeight - 1;
        if (edge && colour != 0) throw std::runtime_error("disc " + std::to_string(i + 1) + " runs past its tile");
        if (colour == 1) ++disc;
        picture[static_cast<std::size_t>(y0 + y)][static_cast<std::size_t>(x0 + x)] = colour;
      }
    // A disc of radius 10 by 8 less its letter's cell is well over 150 pixels.
    if (disc < 150) throw std::runtime_error("no disc where disc " + std::to_string(i + 1) + " should be");
    for (int x = 0; x < kTileWidth; ++x) {
      clearFrom(picture, x0 + x, y0, x0, y0);
      clearFrom(picture, x0 + x, y0 + kTileHeight - 1, x0, y0);
    }
    for (int y = 0; y < kTileHeight; ++y) {
      clearFrom(picture, x0, y0 + y, x0, y0);
      clearFrom(picture, x0 + kTileWidth - 1, y0 + y, x0, y0);
    }
  }
  return picture;
}

std::string hex(const Rgb& rgb) {
  std::ostringstream out;
  out << '#' << std::hex;
  for (const auto v : rgb) out << (v >> 4) << (v & 15);
  return out.str();
}

// One rectangle per run of a colour in a row, in a square view.
void writeSvg(const Picture& picture, const fs::path& path) {
  const double height = kHeight * kPixelAspect;
  const double side = std::max<double>(kWidth, height);
  std::ofstream out(path, std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " << side << ' ' << side
      << "\" shape-rendering=\"crispEdges\">\n"
      << "<title>RUNA</title>\n"
      << "<g transform=\"translate(" << (side - kWidth) / 2 << ' ' << (side - height) / 2 << ") scale(1 "
      << kPixelAspect << ")\">\n";
  for (int y = 0; y < kHeight; ++y) {
    const auto& row = picture[static_cast<std::size_t>(y)];
    for (int x = 0; x < kWidth;) {
      int end = x + 1;
      while (end < kWidth && row[static_cast<std::size_t>(end)] == row[static_cast<std::size_t>(x)]) ++end;
      if (const int colour = row[static_cast<std::size_t>(x)]; colour != kClear)
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
            << hex(kPalette[static_cast<std::size_t>(colour)]) << "\"/>\n";
      x = end;
    }
  }
  out << "</g>\n</svg>\n";
  // A write error may show only when the buffer goes out.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The square picture at `size` pixels: each pixel the average of 8 x 8
// samples of the CGA pixels it covers, so that small sizes keep the letters'
// weight and large ones keep sharp edges.
void writePng(const Picture& picture, int size, const fs::path& path) {
  constexpr int kSamples = 8;
  const double height = kHeight * kPixelAspect;
  const double side = std::max<double>(kWidth, height);
  const double left = (side - kWidth) / 2, top = (side - height) / 2;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4));
  for (int v = 0; v < size; ++v)
    for (int u = 0; u < size; ++u) {
      std::array<double, 4> sum{};
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          const double sx = (u + (i + 0.5) / kSamples) * side / size - left;
          const double sy = ((v + (j + 0.5) / kSamples) * side / size - top) / kPixelAspect;
          if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) continue;
          const int colour = picture[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)];
          if (colour == kClear) continue;
          for (std::size_t c = 0; c < 3; ++c) sum[c] += kPalette[static_cast<std::size_t>(colour)][c];
          sum[3] += 1;
        }
      std::uint8_t* pixel = &rgba[static_cast<std::size_t>((v * size + u) * 4)];
      if (sum[3] > 0)
        for (std::size_t c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(sum[c] / sum[3] + 0.5);
      pixel[3] = static_cast<std::uint8_t>(255.0 * sum[3] / (kSamples * kSamples) + 0.5);
    }
  fs::create_directories(path.parent_path());
  pngfile::write(path, size, size, pngfile::Channels::Rgba, rgba);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: runa_icon <outdir> [size...]\n";
    return 2;
  }
  try {
    const fs::path out = argv[1];
    fs::create_directories(out);
    const Picture picture = cutDiscs(openingPicture());
    writeSvg(picture, out / "runa.svg");
    for (int i = 2; i < argc; ++i) {
      const int size = std::stoi(argv[i]);
      writePng(picture, size, out / (std::to_string(size) + "x" + std::to_string(size)) / "runa.png");
    }
  } catch (const std::exception& e) {
    std::cerr << "runa_icon: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
