// The PNG writer read back with zlib alone: the chunks, their checksums,
// the header's fields and every pixel byte.
#include "tools/png/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::uint32_t be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The chunks of a PNG file by type, each checked against its CRC.
std::map<std::string, std::string> chunksOf(const std::string& file) {
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::map<std::string, std::string> chunks;
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    const std::uint32_t length = be32(file, at);
    const std::string body = file.substr(at + 4, 4 + length);
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    EXPECT_EQ(be32(file, at + 8 + length), crc) << body.substr(0, 4);
    chunks[body.substr(0, 4)] += body.substr(4);
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size());
  return chunks;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Case {
  int width, height;
  pngfile::Channels channels;
  int colourType;
};

class PngFile : public ::testing::TestWithParam<Case> {};

TEST_P(PngFile, ReadsBackAsWritten) {
  const Case c = GetParam();
  const auto channels = static_cast<std::size_t>(c.channels);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width * c.height) * channels);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const runatest::TempDir dir("runa-png");
  const fs::path path = dir / "shape.png";
  pngfile::write(path, c.width, c.height, c.channels, pixels);
  const std::string file = readFile(path);

  auto chunks = chunksOf(file);
  ASSERT_EQ(chunks.size(), 3u);
  const std::string& header = chunks["IHDR"];
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(be32(header, 0), static_cast<std::uint32_t>(c.width));
  EXPECT_EQ(be32(header, 4), static_cast<std::uint32_t>(c.height));
  EXPECT_EQ(header[8], 8);
  EXPECT_EQ(header[9], c.colourType);
  EXPECT_EQ(header.substr(10), std::string(3, '\0'));
  EXPECT_EQ(chunks["IEND"], "");

  const std::size_t stride = static_cast<std::size_t>(c.width) * channels;
  std::string raw((stride + 1) * static_cast<std::size_t>(c.height) + 1, '\0');
  uLongf size = raw.size();
  const std::string& packed = chunks["IDAT"];
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())),
            Z_OK);
  ASSERT_EQ(size, raw.size() - 1);
  for (std::size_t y = 0; y < static_cast<std::size_t>(c.height); ++y) {
    EXPECT_EQ(raw[y * (stride + 1)], '\0') << "row " << y;
    for (std::size_t x = 0; x < stride; ++x)
      ASSERT_EQ(static_cast<std::uint8_t>(raw[y * (stride + 1) + 1 + x]), pixels[y * stride + x])
          << "row " << y << " byte " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PngFile,
                         ::testing::Values(Case{1, 1, pngfile::Channels::Rgb, 2},
                                           Case{3, 2, pngfile::Channels::Rgba, 6},
                                           Case{320, 200, pngfile::Channels::Rgb, 2},
                                           Case{256, 256, pngfile::Channels::Rgba, 6}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           const Case& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.channels == pngfile::Channels::Rgba ? "Rgba" : "Rgb");
                         });

TEST(PngFile, RefusesPixelsOfTheWrongSize) {
  const std::vector<std::uint8_t> pixels(11);
  const runatest::TempDir dir("runa-png");
  EXPECT_THROW(pngfile::write(dir / "never.png", 2, 2, pngfile::Channels::Rgb, pixels), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "never.png"));
}

// A picture this small stays in the stream's buffer until it is flushed,
// so the full disk shows only then.
TEST(PngFile, AFullDiskIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::vector<std::uint8_t> pixels(2 * 2 * 3, 0x80);
  EXPECT_THROW(pngfile::write("/dev/full", 2, 2, pngfile::Channels::Rgb, pixels), std::runtime_error);
}

}  // namespace
