#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures.h"
#include "pc/graphics.h"
#include "hosts/terminal/image_frame.h"
#include "hosts/terminal/image_sixel.h"

namespace {

// A sixel decoder of the test's own: the raster size, the colour registers
// and every pixel painted, with the colour register that painted it last.
struct Decoded {
  int width = 0, height = 0;
  std::vector<int> pixels;  // -1 where nothing was painted
  std::vector<platform::terminal::Rgb> registers = std::vector<platform::terminal::Rgb>(256);
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

int readNumber(const std::string& s, std::size_t& i) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') throw std::runtime_error("number expected at " + std::to_string(i));
  int v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  return v;
}

Decoded decodeSixel(const std::string& s) {
  Decoded d;
  const std::string head = "\x1bP0;1;0q";
  if (s.compare(0, head.size(), head) != 0) throw std::runtime_error("no sixel introducer");
  if (s.size() < 2 || s.compare(s.size() - 2, 2, "\x1b\\") != 0) throw std::runtime_error("no terminator");
  std::size_t i = head.size();
  if (s[i++] != '"') throw std::runtime_error("no raster attributes");
  const int pan = readNumber(s, i);
  if (s[i++] != ';') throw std::runtime_error("raster");
  const int pad = readNumber(s, i);
  if (s[i++] != ';') throw std::runtime_error("raster");
  d.width = readNumber(s, i);
  if (s[i++] != ';') throw std::runtime_error("raster");
  d.height = readNumber(s, i);
  if (pan != 1 || pad != 1) throw std::runtime_error("pixels not square");
  d.pixels.assign(static_cast<std::size_t>(d.width * d.height), -1);
  int colour = 0, x = 0, band = 0;
  const std::size_t end = s.size() - 2;
  auto paint = [&](char c, int count) {
    const int bits = c - '?';
    for (int n = 0; n < count; ++n, ++x)
      for (int b = 0; b < 6; ++b)
        if (bits >> b & 1) {
          const int y = band * 6 + b;
          if (x >= d.width || y >= d.height) throw std::runtime_error("painted outside the raster");
          d.pixels[static_cast<std::size_t>(y * d.width + x)] = colour;
        }
  };
  while (i < end) {
    const char c = s[i];
    if (c == '#') {
      ++i;
      colour = readNumber(s, i);
      if (i < end && s[i] == ';') {
        ++i;
        if (readNumber(s, i) != 2) throw std::runtime_error("not RGB");
        int rgb[3];
        for (int& v : rgb) {
          if (s[i++] != ';') throw std::runtime_error("colour");
          v = readNumber(s, i);
          if (v > 100) throw std::runtime_error("percent over 100");
        }
        d.registers[static_cast<std::size_t>(colour)] = {
            static_cast<std::uint8_t>((rgb[0] * 255 + 50) / 100),
            static_cast<std::uint8_t>((rgb[1] * 255 + 50) / 100),
            static_cast<std::uint8_t>((rgb[2] * 255 + 50) / 100)};
      }
    } else if (c == '!') {
      ++i;
      const int count = readNumber(s, i);
      if (s[i] < '?' || s[i] > '~') throw std::runtime_error("repeat of a non-sixel");
      paint(s[i++], count);
    } else if (c == '$') {
      ++i;
      x = 0;
    } else if (c == '-') {
      ++i;
      x = 0;
      ++band;
    } else if (c >= '?' && c <= '~') {
      paint(s[i++], 1);
    } else {
      throw std::runtime_error("unexpected byte " + std::to_string(static_cast<unsigned char>(c)));
    }
  }
  return d;
}

void expectFrame(const Decoded& d, const platform::DisplayMemory& m, int width, int height) {
  ASSERT_EQ(d.width, width);
  ASSERT_EQ(d.height, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int expected = platform::getPixel(m, x * 320 / width, y * 200 / height);
      if (d.at(x, y) != expected && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << d.at(x, y) << " not " << expected;
    }
  EXPECT_EQ(wrong, 0);
}

// Colour registers hold percent, so a level comes back within a step.
void expectPalette(const std::vector<platform::terminal::Rgb>& registers) {
  for (std::size_t c = 0; c < platform::terminal::kCgaColours.size(); ++c) {
    const auto& want = platform::terminal::kCgaColours[c];
    const auto& got = registers[c];
    EXPECT_NEAR(got.red, want.red, 2) << c;
    EXPECT_NEAR(got.green, want.green, 2) << c;
    EXPECT_NEAR(got.blue, want.blue, 2) << c;
  }
}

struct Scale {
  int width, height;
};
const Scale kScales[] = {{320, 200}, {640, 400}, {608, 456}, {1280, 960}, {321, 241}};

TEST(Sixel, DecodesToTheFramePixelsAtEveryScale) {
  for (const auto& frame : {pixels_test::noiseFrame(), pixels_test::lineFrame(), platform::DisplayMemory{}}) {
    for (const auto& s : kScales) {
      SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
      const Decoded d = decodeSixel(platform::terminal::encodeSixel(frame, s.width, s.height));
      expectFrame(d, frame, s.width, s.height);
      expectPalette(d.registers);
    }
  }
}

TEST(Sixel, ScaleTwoRepeatsEachPixelTwiceEachWay) {
  const auto frame = pixels_test::noiseFrame(99);
  const Decoded d = decodeSixel(platform::terminal::encodeSixel(frame, 640, 400));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int p = platform::getPixel(frame, x, y);
      ASSERT_EQ(d.at(2 * x, 2 * y), p);
      ASSERT_EQ(d.at(2 * x + 1, 2 * y), p);
      ASSERT_EQ(d.at(2 * x, 2 * y + 1), p);
      ASSERT_EQ(d.at(2 * x + 1, 2 * y + 1), p);
    }
}

TEST(Sixel, RunsAreCompressed) {
  // A black screen is one run per band: a few bytes a band, not a width.
  const std::string black = platform::terminal::encodeSixel(platform::DisplayMemory{}, 1280, 960);
  EXPECT_LT(black.size(), 160u * 12 + 200);
  const std::string lines = platform::terminal::encodeSixel(pixels_test::lineFrame(), 1280, 960);
  EXPECT_LT(lines.size(), 1280u * 160 / 4);
}

TEST(Sixel, NoControlByteInsideTheImage) {
  const std::string s = platform::terminal::encodeSixel(pixels_test::noiseFrame(), 608, 456);
  for (std::size_t i = 2; i + 2 < s.size(); ++i) {
    const auto u = static_cast<unsigned char>(s[i]);
    ASSERT_TRUE(u >= 0x20 && u < 0x7F) << "byte " << i;
  }
}

// libsixel's decoder reads the same stream to the same pixels and colours.
TEST(Sixel, LibsixelReadsTheSameImage) {
  const auto frame = pixels_test::noiseFrame(7);
  for (const auto& s : {Scale{320, 200}, Scale{640, 400}, Scale{608, 456}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    std::string bytes = platform::terminal::encodeSixel(frame, s.width, s.height);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, colours = 0;
    const SIXELSTATUS status =
        sixel_decode_raw(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                         &pixels, &width, &height, &palette, &colours, nullptr);
    const std::unique_ptr<unsigned char, decltype(&std::free)> ownPixels(pixels, &std::free);
    const std::unique_ptr<unsigned char, decltype(&std::free)> ownPalette(palette, &std::free);
    ASSERT_TRUE(SIXEL_SUCCEEDED(status));
    ASSERT_EQ(width, s.width);
    ASSERT_EQ(height, s.height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int expected = platform::getPixel(frame, x * 320 / width, y * 200 / height);
        wrong += pixels[y * width + x] != expected;
      }
    EXPECT_EQ(wrong, 0);
    ASSERT_GE(colours, 4);
    std::vector<platform::terminal::Rgb> registers(4);
    for (int c = 0; c < 4; ++c)
      registers[static_cast<std::size_t>(c)] = {palette[c * 3], palette[c * 3 + 1], palette[c * 3 + 2]};
    expectPalette(registers);
  }
}

}  // namespace
