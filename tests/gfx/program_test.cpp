// The pictures in a whole run of the program: the intro, the credits box,
// the menu, and the farewell when the menu is left.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/run.h"
#include "app/state.h"
#include "app/text.h"
#include "pictures.h"
#include "pc/graphics.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ProgramPictures, OneRunShowsTheIntroTheCreditsTheMenuAndTheFarewell) {
  platform::HeadlessHost host;
  host.keyOnWait(platform::charKey(' '));                    // ends the intro
  host.keyOnWait(platform::extendedKey(platform::scan::kDown));  // ends the credits
  host.keyOnWait(platform::charKey(27));                     // leaves the menu
  host.keyOnWait(platform::charKey('q'));                    // ends the farewell
  const runatest::TempDir dir("runa-gfx-program");
  EXPECT_EQ(runa::run(host, dir.path()), 0);
  EXPECT_EQ(host.keysLeft(), 0u);

  std::vector<const platform::Snapshot*> waits;
  for (const auto& s : host.snapshots)
    if (s.forKey) waits.push_back(&s);
  ASSERT_EQ(waits.size(), 4u);
  // The intro's last frame: a letter in its disc.
  EXPECT_EQ(waits[0]->mode, platform::Mode::Graphics);
  EXPECT_TRUE(platform::readCell(waits[0]->memory, 13, 14).matches);
  EXPECT_EQ(platform::getPixel(waits[0]->memory, 100, 100), 1);
  // The credits box on the text screen, yellow on black.
  EXPECT_EQ(waits[1]->mode, platform::Mode::Text);
  EXPECT_EQ(waits[1]->memory.character(5, 14), static_cast<std::uint8_t>(runa::dos("┌")[0]));
  EXPECT_EQ(waits[1]->memory.attribute(5, 14), 0x0E);
  // The menu, then the signature in magenta.
  EXPECT_EQ(waits[2]->mode, platform::Mode::Text);
  EXPECT_EQ(waits[3]->mode, platform::Mode::Graphics);
  EXPECT_EQ(platform::getPixel(waits[3]->memory, 122, 114), 2);
  EXPECT_EQ(platform::getPixel(waits[3]->memory, 232, 106), 2);
}

}  // namespace
