#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures.h"
#include "pc/graphics.h"
#include "hosts/terminal/image_kitty.h"
#include "image_terminal.h"

namespace {

struct Chunk {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<Chunk> chunks(const std::string& s) {
  std::vector<Chunk> out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 3, "\x1b_G") != 0) throw std::runtime_error("no APC at " + std::to_string(i));
    const auto end = s.find("\x1b\\", i);
    if (end == std::string::npos) throw std::runtime_error("no terminator");
    const std::string body = s.substr(i + 3, end - i - 3);
    const auto semicolon = body.find(';');
    Chunk c;
    std::string control = body.substr(0, semicolon);
    if (semicolon != std::string::npos) c.payload = body.substr(semicolon + 1);
    std::size_t at = 0;
    while (at <= control.size()) {
      auto comma = control.find(',', at);
      if (comma == std::string::npos) comma = control.size();
      const std::string kv = control.substr(at, comma - at);
      const auto eq = kv.find('=');
      if (eq == std::string::npos) throw std::runtime_error("key without value: " + kv);
      if (!c.keys.emplace(kv.substr(0, eq), kv.substr(eq + 1)).second) throw std::runtime_error("key twice");
      at = comma + 1;
    }
    out.push_back(c);
    i = end + 2;
  }
  return out;
}

std::vector<std::uint8_t> inflate(const std::vector<std::uint8_t>& data, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &length, data.data(), static_cast<uLong>(data.size())) != Z_OK)
    throw std::runtime_error("not zlib data");
  out.resize(length);
  return out;
}

platform::terminal::ImagePlacement cells(int columns, int rows) {
  platform::terminal::ImagePlacement p;
  p.columns = columns;
  p.rows = rows;
  return p;
}

TEST(Kitty, ChunksDecodeToTheRgbOfEveryPixel) {
  for (const auto& frame : {pixels_test::noiseFrame(), pixels_test::lineFrame(), platform::DisplayMemory{}}) {
    const auto parts = chunks(platform::terminal::encodeKitty(frame, cells(61, 23)));
    ASSERT_FALSE(parts.empty());
    std::string payload;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const bool last = i + 1 == parts.size();
      EXPECT_EQ(parts[i].keys.at("m"), last ? "0" : "1") << i;
      EXPECT_EQ(parts[i].keys.at("q"), "2") << i;
      if (i > 0) {
        EXPECT_EQ(parts[i].keys.size(), 2u) << "a later chunk carries only m and q";
      }
      EXPECT_LE(parts[i].payload.size(), platform::terminal::kKittyChunk);
      if (!last) {
        EXPECT_EQ(parts[i].payload.size(), platform::terminal::kKittyChunk);
      }
      payload += parts[i].payload;
    }
    const auto rgb = inflate(e2e::unbase64(payload), 320 * 200 * 3);
    ASSERT_EQ(rgb.size(), 320u * 200 * 3);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const auto& want = platform::terminal::kCgaColours[static_cast<std::size_t>(platform::getPixel(frame, x, y))];
        const std::size_t at = static_cast<std::size_t>(y * 320 + x) * 3;
        wrong += rgb[at] != want.red || rgb[at + 1] != want.green || rgb[at + 2] != want.blue;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Kitty, TheFirstChunkPlacesTheImageInPlaceOfTheLast) {
  const auto parts = chunks(platform::terminal::encodeKitty(pixels_test::lineFrame(), cells(64, 24), 77));
  const auto& k = parts.front().keys;
  const std::map<std::string, std::string> expected = {
      {"a", "T"},  {"f", "24"}, {"s", "320"}, {"v", "200"}, {"o", "z"}, {"i", "77"},
      {"p", "1"},  {"c", "64"}, {"r", "24"},  {"C", "1"},   {"q", "2"}, {"m", k.at("m")},
  };
  EXPECT_EQ(k, expected);
  // The same ids each frame, so a frame replaces the one before.
  const auto again = chunks(platform::terminal::encodeKitty(pixels_test::noiseFrame(), cells(64, 24), 77));
  EXPECT_EQ(again.front().keys.at("i"), "77");
  EXPECT_EQ(again.front().keys.at("p"), "1");
}

TEST(Kitty, ANoisyFrameTakesManyChunksAFlatOneFew) {
  EXPECT_GT(chunks(platform::terminal::encodeKitty(pixels_test::noiseFrame(), cells(10, 5))).size(), 2u);
  EXPECT_EQ(chunks(platform::terminal::encodeKitty(platform::DisplayMemory{}, cells(10, 5))).size(), 1u);
}

TEST(Kitty, DeleteFreesTheImageWhole) {
  const auto parts = chunks(platform::terminal::kittyDelete(77));
  ASSERT_EQ(parts.size(), 1u);
  const std::map<std::string, std::string> expected = {{"a", "d"}, {"d", "I"}, {"i", "77"}, {"q", "2"}};
  EXPECT_EQ(parts[0].keys, expected);
  EXPECT_EQ(chunks(platform::terminal::kittyDelete()).at(0).keys.at("i"), std::to_string(platform::terminal::kKittyImageId));
}

}  // namespace
