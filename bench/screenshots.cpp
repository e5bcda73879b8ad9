// runa-screenshots DIR: the pictures of the README, rendered from display
// memory. The program runs on the headless host with the keys of a short
// session; at each screen its memory is turned into the terminal's cells
// exactly as the terminal host draws them at 80 x 25, and those cells into
// a PNG picture as a terminal with the PC's VGA font shows them: 8 x 16
// pixels a cell, characters in the console's 16-line VGA font (from
// console-setup-linux), block characters by their shapes.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.h"
#include "pictures.h"
#include "hosts/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/cp866.h"
#include "hosts/terminal/frame.h"
#include "tests/support/build_tree.h"

namespace {

using platform::charKey;
using platform::extendedKey;
using platform::functionKey;

// Display memory at the program's wait for a key after `keys`.
platform::Snapshot screenAfter(const std::vector<platform::KeyEvent>& keys) {
  platform::HeadlessHost host;
  for (const auto& key : keys) host.keyOnWait(key);
  try {
    runa::run(host, runatest::dataDir());
  } catch (const platform::Starved&) {
  }
  return gfxtest::lastKeyWait(host);
}

// The terminal's 80 x 25 cells for that memory.
platform::terminal::Frame terminalCells(const platform::Snapshot& s) {
  return platform::terminal::composeFrame(s.memory, s.mode, 80, 25);
}

// A Linux console font (PSF1 with its Unicode table): 8 pixels wide.
struct ConsoleFont {
  int height = 0;
  std::vector<std::uint8_t> glyphs;  // height bytes a glyph
  std::map<char32_t, std::size_t> byCodePoint;

  const std::uint8_t* rows(char32_t cp) const {
    const auto it = byCodePoint.find(cp);
    return it == byCodePoint.end() ? nullptr : glyphs.data() + it->second * static_cast<std::size_t>(height);
  }
};

ConsoleFont readFont(const std::filesystem::path& path) {
  std::unique_ptr<std::remove_pointer_t<gzFile>, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
  if (!file) throw std::runtime_error("cannot open " + path.string() + " (install console-setup-linux)");
  std::vector<std::uint8_t> d;
  std::array<std::uint8_t, 16384> chunk{};
  for (int n; (n = gzread(file.get(), chunk.data(), static_cast<unsigned>(chunk.size()))) > 0;)
    d.insert(d.end(), chunk.begin(), chunk.begin() + n);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04 || !(d[2] & 0x06)) throw std::runtime_error("not a PSF1 font");
  ConsoleFont font;
  font.height = d[3];
  const std::size_t count = d[2] & 1 ? 512 : 256, size = count * font.height;
  if (d.size() < 4 + size) throw std::runtime_error("font cut short");
  font.glyphs.assign(d.begin() + 4, d.begin() + 4 + static_cast<std::ptrdiff_t>(size));
  std::size_t at = 4 + size;
  for (std::size_t glyph = 0; glyph < count && at + 1 < d.size(); at += 2) {
    const auto u = static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
    if (u == 0xFFFF) ++glyph;
    else if (u != 0xFFFE) font.byCodePoint.emplace(u, glyph);
  }
  return font;
}

// The PC's 16 colours as the VGA shows them.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPc = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85},
    {255, 255, 255},
}};

gfxtest::Image render(const platform::terminal::Frame& frame, const ConsoleFont& font) {
  const int h = font.height;
  gfxtest::Image image{frame.columns() * 8, frame.rows() * h,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(frame.columns() * 8 * frame.rows() * h * 3))};
  for (int r = 0; r < frame.rows(); ++r)
    for (int c = 0; c < frame.columns(); ++c) {
      const auto& cell = frame.at(c, r);
      const auto shape = gfxtest::blockShape(cell.glyph);
      const std::uint8_t* rows = shape ? nullptr : font.rows(cell.glyph);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = false;
          if (shape) on = *shape >> (8 * (y * 8 / h) + x) & 1;
          else if (rows) on = rows[y] >> (7 - x) & 1;
          const auto& rgb = kPc[(on ? cell.foreground : cell.background) & 15];
          const auto at = static_cast<std::size_t>(((r * h + y) * image.width + c * 8 + x) * 3);
          for (int i = 0; i < 3; ++i) image.rgb[at + static_cast<std::size_t>(i)] = rgb[static_cast<std::size_t>(i)];
        }
    }
  return image;
}

gfxtest::Image doubled(const gfxtest::Image& in) {
  gfxtest::Image out{in.width * 2, in.height * 2, std::vector<std::uint8_t>(in.rgb.size() * 4)};
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int i = 0; i < 3; ++i)
        out.rgb[static_cast<std::size_t>((y * out.width + x) * 3 + i)] =
            in.rgb[static_cast<std::size_t>(((y / 2) * in.width + x / 2) * 3 + i)];
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  std::filesystem::create_directories(dir);
  const ConsoleFont font = readFont("/usr/share/consolefonts/FullCyrSlav-VGA16.psf.gz");
  auto save = [&](const platform::Snapshot& s, const char* name) {
    gfxtest::writePng(render(terminalCells(s), font), dir / name);
  };
  const auto space = charKey(' ');
  const auto down = extendedKey(platform::scan::kDown);

  // The opening picture at its end, as the terminal shows it and as the
  // PC's graphics screen itself.
  const auto intro = screenAfter({});
  save(intro, "screen-intro.png");
  gfxtest::writePng(doubled(gfxtest::renderScreen(intro.memory)), dir / "screen-intro-pixels.png");
  // The main menu with the bar on the third entry, and that topic.
  save(screenAfter({space, space, down, down}), "screen-menu.png");
  save(screenAfter({space, space, down, down, charKey(13)}), "screen-topic.png");
  // The help over the topic.
  save(screenAfter({space, space, down, down, charKey(13), functionKey(1)}), "screen-help.png");
  // The farewell drawn to its end.
  save(screenAfter({space, space, charKey(27)}), "screen-farewell.png");
  std::cout << "pictures written to " << dir.string() << '\n';
  return 0;
}
