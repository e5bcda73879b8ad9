#pragma once
// The PC's text screen as a user reads it off a terminal: the glyph of
// every code of the code page and the sixteen colours. Written out here,
// apart from the host's own tables, so that the end-to-end tests compare
// what the terminal shows with display memory through a reading of their
// own: a wrong glyph or colour in the host cannot pass them by agreeing
// with itself.
#include <array>
#include <cstddef>
#include <string_view>

namespace runatest {

// CP866, sixteen codes to a row, as the PC's character ROM draws them:
// code 0 is a blank, the control codes are pictures, 255 is a no-break
// space.
inline constexpr std::u32string_view kCodePageRows[16] = {
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼", U" !\"#$%&'()*+,-./", U"0123456789:;<=>?",
    U"@ABCDEFGHIJKLMNO", U"PQRSTUVWXYZ[\\]^_", U"`abcdefghijklmno", U"pqrstuvwxyz{|}~⌂",
    U"АБВГДЕЖЗИЙКЛМНОП", U"РСТУФХЦЧШЩЪЫЬЭЮЯ", U"абвгдежзийклмноп", U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧", U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", U"рстуфхцчшщъыьэюя", U"ЁёЄєЇїЎў°∙·√№¤■\u00A0",
};

struct Rgb {
  int r, g, b;
};

struct PcScreen {
  // The glyph shown for each code.
  std::array<char32_t, 256> glyphs;
  // The sixteen colours by number, as red, green and blue.
  std::array<Rgb, 16> colours;
  // The PC colour of each of the eight ANSI colours (ANSI has red where
  // the PC has blue, and yellow where it has cyan); the bright eight are
  // the same plus 8.
  std::array<int, 8> pcOfAnsi;

  char32_t glyph(int code) const { return glyphs[static_cast<std::size_t>(code & 255)]; }

  // The PC colour nearest to a colour the terminal shows.
  int nearest(int r, int g, int b) const {
    int best = 0;
    long bestDistance = -1;
    for (int c = 0; c < 16; ++c) {
      const Rgb& pc = colours[static_cast<std::size_t>(c)];
      const long dr = r - pc.r, dg = g - pc.g, db = b - pc.b;
      const long d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = c;
      }
    }
    return best;
  }
  int fromAnsi(int ansi) const { return pcOfAnsi[static_cast<std::size_t>(ansi & 7)] + (ansi & 8); }
};

constexpr std::array<char32_t, 256> codePage() {
  std::array<char32_t, 256> glyphs{};
  for (std::size_t row = 0; row < 16; ++row)
    for (std::size_t i = 0; i < 16; ++i) glyphs[row * 16 + i] = kCodePageRows[row][i];
  return glyphs;
}

inline constexpr PcScreen kPcScreen{
    codePage(),
    {{{0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
      {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85},
      {255, 255, 255}}},
    {0, 4, 2, 6, 1, 5, 3, 7},
};

// Every row holds sixteen glyphs: a slip in the table above is a build error.
static_assert([] {
  for (const auto row : kCodePageRows)
    if (row.size() != 16) return false;
  return true;
}());

}  // namespace runatest
