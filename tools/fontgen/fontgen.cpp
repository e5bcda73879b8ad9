// Builds a CP866 font, 8 x 8 for the graphics screen or 8 x 16 for a text
// screen drawn as pixels, from a Linux console font (PSF1 or PSF2,
// gzip-compressed, with a Unicode table): each CP866 byte takes the glyph
// that the console font maps to the byte's character.
// Usage: runa_fontgen <font.psf.gz> <output header> [8 | 16]
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/cp866.h"

namespace {

struct GzCloser {
  void operator()(gzFile f) const { gzclose(f); }
};
using GzFile = std::unique_ptr<std::remove_pointer_t<gzFile>, GzCloser>;

std::vector<std::uint8_t> readGzip(const std::string& path) {
  GzFile file(gzopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 16384> chunk{};
  for (;;) {
    const int n = gzread(file.get(), chunk.data(), static_cast<unsigned>(chunk.size()));
    if (n < 0) throw std::runtime_error("cannot decompress " + path);
    if (n == 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + n);
  }
  return data;
}

struct ConsoleFont {
  int width = 0, height = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;  // one byte a row (width 8)
  std::map<char32_t, std::size_t> byCodePoint;    // the first glyph of each
};

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  if (at + 4 > d.size()) throw std::runtime_error("font file cut short");
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& d, std::size_t at) {
  if (at + 2 > d.size()) throw std::runtime_error("font file cut short");
  return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}

void readGlyphs(ConsoleFont& font, const std::vector<std::uint8_t>& d, std::size_t at,
                std::size_t count, std::size_t bytesPerGlyph) {
  if (at + count * bytesPerGlyph > d.size()) throw std::runtime_error("font file cut short");
  for (std::size_t i = 0; i < count; ++i) {
    const auto from = d.begin() + static_cast<std::ptrdiff_t>(at + i * bytesPerGlyph);
    font.glyphs.emplace_back(from, from + static_cast<std::ptrdiff_t>(bytesPerGlyph));
  }
}

ConsoleFont parsePsf(const std::vector<std::uint8_t>& d) {
  ConsoleFont font;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const std::uint8_t mode = d[2];
    font.width = 8;
    font.height = d[3];
    const std::size_t count = mode & 1 ? 512 : 256;
    readGlyphs(font, d, 4, count, static_cast<std::size_t>(font.height));
    if (!(mode & 0x06)) throw std::runtime_error("font has no Unicode table");
    std::size_t at = 4 + count * static_cast<std::size_t>(font.height);
    for (std::size_t glyph = 0; glyph < count && at + 2 <= d.size();) {
      const std::uint16_t u = le16(d, at);
      at += 2;
      if (u == 0xFFFF) {
        ++glyph;
      } else if (u == 0xFFFE) {
        // Combining sequences follow up to the glyph's end; none are used.
        while (le16(d, at) != 0xFFFF) at += 2;
      } else {
        font.byCodePoint.emplace(u, glyph);
      }
    }
    return font;
  }
  if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    const std::uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    const std::uint32_t bytesPerGlyph = le32(d, 20);
    font.height = static_cast<int>(le32(d, 24));
    font.width = static_cast<int>(le32(d, 28));
    readGlyphs(font, d, header, count, bytesPerGlyph);
    if (!(flags & 1)) throw std::runtime_error("font has no Unicode table");
    std::size_t at = header + static_cast<std::size_t>(count) * bytesPerGlyph;
    for (std::size_t glyph = 0; glyph < count && at < d.size();) {
      if (d[at] == 0xFF) {
        ++glyph;
        ++at;
      } else if (d[at] == 0xFE) {
        while (at < d.size() && d[at] != 0xFF) ++at;
      } else {
        const std::string_view rest(reinterpret_cast<const char*>(d.data() + at), d.size() - at);
        std::size_t pos = 0;
        const auto cp = platform::cp866::decodeUtf8(rest, pos);
        if (!cp) throw std::runtime_error("bad UTF-8 in the Unicode table");
        font.byCodePoint.emplace(*cp, glyph);
        at += pos;
      }
    }
    return font;
  }
  throw std::runtime_error("not a PSF font");
}

// Characters that console fonts often draw under a neighbouring code point.
std::optional<char32_t> alias(char32_t cp) {
  switch (cp) {
    case U'\u25BA': return U'\u25B6';  // black right-pointing pointer / triangle
    case U'\u25C4': return U'\u25C0';
    case U'\u00A0': return U' ';
    case U'\u2219': return U'\u00B7';
    default: return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: runa_fontgen <font.psf.gz> <output header> [glyph height, 8 or 16]\n";
    return 2;
  }
  try {
    const std::string heightArg = argc == 4 ? argv[3] : "8";
    if (heightArg != "8" && heightArg != "16") throw std::runtime_error("the glyph height must be 8 or 16");
    const int height = std::stoi(heightArg);
    const ConsoleFont font = parsePsf(readGzip(argv[1]));
    if (font.width != 8 || font.height != height)
      throw std::runtime_error("the font is " + std::to_string(font.width) + " x " +
                               std::to_string(font.height) + ", not 8 x " + heightArg);
    std::vector<std::vector<std::uint8_t>> table(256);
    std::string missing;
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t cp = platform::cp866::glyph(static_cast<std::uint8_t>(byte));
      auto found = font.byCodePoint.find(cp);
      if (found == font.byCodePoint.end())
        if (const auto other = alias(cp)) found = font.byCodePoint.find(*other);
      if (found == font.byCodePoint.end()) {
        missing += " U+" + [&] {
          char buf[16];
          std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
          return std::string(buf);
        }();
        continue;
      }
      table[static_cast<std::size_t>(byte)] = font.glyphs[found->second];
    }
    if (!missing.empty()) throw std::runtime_error("the font lacks" + missing);

    const std::string space = "font8x" + heightArg;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "// Generated at build time by runa_fontgen from " << argv[1] << ".\n"
        << "#pragma once\n#include <array>\n#include <cstdint>\n\n"
        << "namespace platform::" << space << " {\n\n"
        << "// Glyph rows of each CP866 byte, top row first, leftmost pixel in bit 7.\n"
        << "inline constexpr std::array<std::array<std::uint8_t, " << heightArg << ">, 256> kGlyphs = {{\n";
    for (const auto& glyph : table) {
      out << "    {{";
      for (int row = 0; row < height; ++row)
        out << (row ? ", " : "") << static_cast<int>(glyph[static_cast<std::size_t>(row)]);
      out << "}},\n";
    }
    out << "}};\n\n}  // namespace platform::" << space << "\n";
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "runa_fontgen: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
