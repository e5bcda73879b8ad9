// CP866 both ways: every byte's glyph leads back to the byte, and the
// characters the code page lacks to none.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc/cp866.h"

namespace {

using platform::cp866::fromUnicode;
using platform::cp866::fromUtf8;
using platform::cp866::glyph;

TEST(Cp866, EveryGlyphLeadsBackToItsByte) {
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(fromUnicode(glyph(byte), true), std::optional<std::uint8_t>(byte)) << b;
    // The control pictures count only when asked for.
    if (b < 32 || b == 127)
      EXPECT_EQ(fromUnicode(glyph(byte)), std::nullopt) << b;
    else
      EXPECT_EQ(fromUnicode(glyph(byte)), std::optional<std::uint8_t>(byte)) << b;
  }
}

TEST(Cp866, TheEdgesOfTheCyrillicRunsAndWhatLiesBetween) {
  const struct {
    char32_t cp;
    std::optional<std::uint8_t> byte;
  } cases[] = {
      {U'А', 0x80}, {U'Я', 0x9F}, {U'а', 0xA0}, {U'п', 0xAF}, {U'р', 0xE0}, {U'я', 0xEF},
      {U'Ё', 0xF0}, {U'ё', 0xF1},
      // Just outside the runs, and letters CP866 has no place for.
      {U'\u040F', std::nullopt}, {U'\u0450', std::nullopt}, {U'\u0452', std::nullopt}, {U'ß', std::nullopt},
      {U'€', std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fromUnicode(c.cp), c.byte) << static_cast<unsigned>(c.cp);
}

TEST(Cp866, TextFromUtf8) {
  EXPECT_EQ(fromUtf8("Гемограмма, рН"), std::optional<std::string>("\x83\xa5\xac\xae\xa3\xe0\xa0\xac\xac\xa0, \xe0\x8d"));
  EXPECT_EQ(fromUtf8("€"), std::nullopt);
}

}  // namespace
