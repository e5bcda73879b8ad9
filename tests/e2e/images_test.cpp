// Real pixels in terminals that show images: the program in a terminal that
// answers its queries as a sixel terminal, a kitty terminal, a plain one or
// not at all; what it is sent, where, and what becomes of it. The tests
// that go through the pictures run the build whose clock is eight times
// fast, so that their seconds go by in an eighth.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "burst.h"
#include "harness.h"
#include "image_terminal.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "hosts/terminal/terminal_answers.h"
#include "hosts/terminal/image_layout.h"
#include "screens.h"
#include "tests/support/build_tree.h"
#include "key_bytes.h"

namespace e2e {
namespace {

using platform::charKey;
using Kind = SentImage::Kind;


// Block characters of the mapper on the screen: the graphics screen drawn
// in cells.
bool showsBlocks(const Terminal& t) {
  for (int r = 0; r < t.rows(); ++r)
    for (int k = 0; k < t.columns(); ++k) {
      const char32_t g = t.cell(r, k).glyph;
      if ((g >= U'\u2580' && g <= U'\u259F') || t.cell(r, k).background == 11) return true;
    }
  return false;
}

bool blankScreen(const Terminal& t) {
  for (int r = 0; r < t.rows(); ++r)
    for (int k = 0; k < t.columns(); ++k)
      if (t.cell(r, k).glyph != U' ') return false;
  return true;
}

int count(const std::vector<SentImage>& images, Kind kind) {
  int n = 0;
  for (const auto& i : images) n += i.kind == kind;
  return n;
}

struct Case {
  Profile profile;
  std::optional<Kind> expected;  // none: block characters
};

std::vector<Case> cases() {
  Profile windowSixel = sixelTerminal();
  windowSixel.name = "sixel, cell size from the window";
  windowSixel.windowPixels = true;
  windowSixel.cellWidth = 9;
  windowSixel.cellHeight = 18;
  Profile sixelNoSize = sixelTerminal();
  sixelNoSize.name = "sixel without a cell size";
  sixelNoSize.cellWidth = sixelNoSize.cellHeight = 0;
  Profile kittyAndSixel = kittyTerminal();
  kittyAndSixel.name = "kitty that also lists sixel";
  kittyAndSixel.attributes = "\x1b[?62;4;22c";
  return {
      {sixelTerminal(), Kind::Sixel},   {windowSixel, Kind::Sixel},  {kittyTerminal(), Kind::Kitty},
      {kittyAndSixel, Kind::Kitty},     {plainTerminal(), {}},       {sixelNoSize, {}},
      {silentTerminal(), {}},
  };
}

// The opening picture starts with no key pressed, in the output its
// terminal shows; no answer ever arrives as a key: the picture is not cut
// short at its start, and answers that come again at the menu neither move
// its bar nor ring the bell.
TEST(Images, EachTerminalGetsTheOutputItShowsAndNoAnswerIsAKey) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.profile.name);
    TerminalOptions options;
    options.program = runatest::built("runa-fastclock");
    const auto received = script(options, c.profile);
    Terminal t(options);
    // The first disc of the opening picture.
    ASSERT_TRUE(t.waitUntil([&] { return !received->images.empty() || showsBlocks(t); })) << t.dump();
    // A while for the answers to come in and, were one taken for a key, to
    // cut the picture short (which draws on meanwhile).
    t.waitUntil([] { return false; }, 0.2);
    EXPECT_FALSE(t.contains(U"Авторы программы")) << "the picture was cut short\n" << t.dump();
    EXPECT_EQ(received->kittyQueries, 1);
    EXPECT_EQ(received->cellQueries, 1);
    EXPECT_EQ(received->attributeQueries, 1);
    if (c.expected) {
      EXPECT_GE(count(received->images, *c.expected), 1);
      EXPECT_EQ(received->images.size(), static_cast<std::size_t>(count(received->images, *c.expected)));
      // Under the image the cells stay blank.
      EXPECT_TRUE(blankScreen(t)) << t.dump();
    } else {
      EXPECT_TRUE(received->images.empty());
      EXPECT_TRUE(showsBlocks(t)) << t.dump();
    }

    ASSERT_TRUE(t.reachMenu()) << t.dump();
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    ASSERT_EQ(barEntry(t), 1) << t.dump();
    // Every answer a terminal can give, split over reads, between keys.
    // (The terminal's own answer to the status report after the first
    // key's frame comes before them: a terminal never puts one answer in
    // the middle of another.)
    const std::string answers = answersOf(kittyTerminal()) + answersOf(sixelTerminal());
    t.send(kDown);
    ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 2; })) << t.dump();
    t.settle(0.05);
    t.send(answers.substr(0, 7));
    t.settle(0.02);
    t.send(answers.substr(7) + kDown);
    ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 3; })) << t.dump();
    t.settle(0.2);
    EXPECT_EQ(barEntry(t), 3) << t.dump();
    EXPECT_EQ(t.bells(), 0);
  }
}

// A terminal that never answers costs the program nothing: the first
// picture follows the queries at once (with room for a slow machine, never
// the time the answers are given, nor a terminal library's own time-outs).
TEST(Images, ASilentTerminalCostsNothing) {
  TerminalOptions options;
  const auto received = script(options, silentTerminal());
  Terminal t(options);
  ASSERT_TRUE(t.waitUntil([&] { return showsBlocks(t); })) << t.dump();
  // The first picture, not the later frames that may have followed it.
  const double shown = seconds();
  ASSERT_TRUE(received->firstQueryAt);
  const double waited = shown - *received->firstQueryAt;
  EXPECT_LT(waited, platform::terminal::kAnswerWait);
  EXPECT_TRUE(received->images.empty());
}

// The first frame never waits for the answers: a terminal that answers only
// once it has something on its screen still gets its pixels, the picture
// drawn in blocks meanwhile giving way to the image.
TEST(Images, AnswersThatComeOnlyAfterTheFirstFrameStillBringPixels) {
  for (Profile profile : {sixelTerminal(), kittyTerminal()}) {
    SCOPED_TRACE(profile.name);
    profile.answersAfterDrawing = true;
    TerminalOptions options;
    const auto received = script(options, profile);
    Terminal t(options);
    ASSERT_TRUE(t.waitUntil([&] { return !received->images.empty(); })) << t.dump();
    ASSERT_TRUE(received->answeredAt && received->firstDrawnAt);
    EXPECT_LE(*received->firstDrawnAt, *received->answeredAt);
    EXPECT_TRUE(t.waitUntil([&] { return blankScreen(t); }, 30)) << t.dump();
    EXPECT_FALSE(t.contains(U"Авторы программы")) << t.dump();
  }
}

// Answers that come after their time is over are still taken out of the
// input; the program stays with the block characters it chose.
TEST(Images, LateAnswersAreTakenOutAndChangeNothing) {
  TerminalOptions options;
  Profile late = sixelTerminal();
  late.answers = false;
  const auto received = script(options, late);
  Terminal t(options);
  ASSERT_TRUE(t.waitUntil([&] { return showsBlocks(t); })) << t.dump();
  ASSERT_TRUE(received->firstQueryAt);
  const double over = *received->firstQueryAt + platform::terminal::kAnswerWait + 0.1;
  t.waitUntil([&] { return seconds() > over; }, over - seconds() + 1);
  ASSERT_FALSE(t.contains(U"Авторы программы")) << "the opening picture is over already\n" << t.dump();
  t.send(answersOf(kittyTerminal()) + answersOf(sixelTerminal()));
  t.settle(0.3);
  EXPECT_TRUE(showsBlocks(t)) << t.dump();
  EXPECT_FALSE(t.contains(U"Авторы программы")) << t.dump();
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  EXPECT_EQ(barEntry(t), 1);
  EXPECT_EQ(t.bells(), 0);
  EXPECT_TRUE(received->images.empty());
}

// The last frame of the farewell as the host sends it decodes to the
// display memory's pixels, every one, at the place and size the layout
// gives; leaving the program then takes it off the screen.
TEST(Images, TheFarewellAsSentIsTheDisplayMemoryAndGoesAtTheEnd) {
  const auto waits = headlessKeyWaits({charKey(' '), charKey(' '), charKey(27)});
  ASSERT_GE(waits.size(), 4u);
  const platform::DisplayMemory& farewell = waits[3].memory;
  // The frames the farewell draws, one more segment each: the graphics
  // frames after the last text screen (the menu).
  std::size_t drawn = 0;
  {
    const auto all = headlessWaits({charKey(' '), charKey(' '), charKey(27)});
    const auto menu = std::find_if(all.rbegin(), all.rend(),
                                   [](const platform::Snapshot& s) { return s.mode == platform::Mode::Text; });
    const platform::DisplayMemory* last = nullptr;
    for (auto it = menu.base(); it != all.end(); ++it) {
      if (last == nullptr || last->bytes != it->memory.bytes) ++drawn;
      last = &it->memory;
    }
  }
  ASSERT_GT(drawn, 100u);
  for (const Profile& profile : {sixelTerminal(), kittyTerminal()}) {
    SCOPED_TRACE(profile.name);
    TerminalOptions options;
    options.program = runatest::built("runa-fastclock");
    const auto received = script(options, profile);
    Terminal t(options);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    const std::size_t before = received->images.size();
    t.send(kEsc);
    ASSERT_TRUE(t.waitUntil([&] { return received->images.size() > before; })) << t.dump();
    // The signature draws itself (in a second or two, an eighth of that on
    // this clock), then waits for its key.
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    const SentImage last = received->images.back();
    const ShownImage shown = decodeImage(last);
    EXPECT_EQ(differingPixels(shown, farewell), 0);
    const platform::terminal::CellPixels cell{profile.cellWidth, profile.cellHeight};
    if (last.kind == Kind::Sixel) {
      const auto p = platform::terminal::placeSixel(80, 25, cell, platform::terminal::kSixelLimit);
      EXPECT_EQ(shown.width, p.width);
      EXPECT_EQ(shown.height, p.height);
      EXPECT_EQ(last.row, p.row);
      EXPECT_EQ(last.column, p.column);
    } else {
      const auto p = platform::terminal::placeKitty(80, 25, cell);
      EXPECT_EQ(shown.width, 320);
      EXPECT_EQ(shown.height, 200);
      EXPECT_EQ(shown.columns, p.columns);
      EXPECT_EQ(shown.rows, p.rows);
      EXPECT_EQ(last.row, p.row);
      EXPECT_EQ(last.column, p.column);
    }
    EXPECT_FALSE(received->takenAwayAfter(last.at)) << "taken away while the picture stands";
    // Each frame replaces the one before where it stands, nothing cleared
    // between them.
    const std::size_t sent = received->images.size() - before;
    EXPECT_GE(sent, 2u);
    EXPECT_LE(sent, drawn);
    const SentImage& first = received->images[before];
    EXPECT_FALSE(received->takenAwayAfter(first.at)) << "cleared between frames";
    for (std::size_t i = before; i < received->images.size(); ++i) {
      EXPECT_EQ(received->images[i].kind, last.kind);
      EXPECT_EQ(received->images[i].row, last.row);
      EXPECT_EQ(received->images[i].column, last.column);
    }

    t.send(" ");
    const auto status = t.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_TRUE(received->takenAwayAfter(last.at)) << "left on the screen at the end";
    EXPECT_FALSE(t.alternateScreen());
  }
}

// Frames presented faster than a terminal takes images go out at a pace
// of their own, and the last of them always goes out, at its turn.
TEST(Images, AFastBurstOfFramesIsPacedAndItsLastFrameShown) {
  const platform::DisplayMemory last = burstFrame(kBurstFrames - 1);
  for (const Profile& profile : {sixelTerminal(), kittyTerminal()}) {
    SCOPED_TRACE(profile.name);
    TerminalOptions options;
    options.program = runatest::built("burst_driver");
    options.withData = false;
    const auto received = script(options, profile);
    Terminal t(options);
    ASSERT_TRUE(t.waitUntil([&] { return !received->images.empty(); })) << t.dump();
    // The driver waits for its key once the last frame has gone out.
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    const std::size_t sent = received->images.size();
    EXPECT_LT(sent, static_cast<std::size_t>(kBurstFrames));
    ASSERT_GE(sent, 2u) << "only the first frame went out";
    EXPECT_EQ(differingPixels(decodeImage(received->images.front()), burstFrame(0)), 0);
    EXPECT_EQ(differingPixels(decodeImage(received->images.back()), last), 0);
    t.send(" ");
    const auto status = t.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
}

// The image goes whole when the text screen comes back, and on a resize,
// after which it comes back at the new size and place; a signal takes it
// away too.
TEST(Images, TheImageGoesForTextAndResizeAndSignals) {
  for (const Profile& profile : {sixelTerminal(), kittyTerminal()}) {
    SCOPED_TRACE(profile.name);
    {
      TerminalOptions options;
      options.program = runatest::built("runa-fastclock");
      const auto received = script(options, profile);
      Terminal t(options);
      ASSERT_TRUE(t.waitUntil([&] { return !received->images.empty(); })) << t.dump();
      // The picture drawn to its end, waiting for its key, so that no frame
      // of its own comes after the resize.
      ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
      const SentImage old = received->images.back();

      t.resize(100, 40);
      ASSERT_TRUE(t.waitUntil([&] { return received->images.back().at > old.at; })) << t.dump();
      const SentImage resized = received->images.back();
      const auto away = received->takenAwayAfter(old.at);
      ASSERT_TRUE(away);
      EXPECT_LT(*away, resized.at);
      const platform::terminal::CellPixels cell{profile.cellWidth, profile.cellHeight};
      const auto p = profile.kitty ? platform::terminal::placeKitty(100, 40, cell)
                                   : platform::terminal::placeSixel(100, 40, cell, platform::terminal::kSixelLimit);
      EXPECT_EQ(resized.row, p.row);
      EXPECT_EQ(resized.column, p.column);
      const ShownImage shown = decodeImage(resized);
      EXPECT_EQ(profile.kitty ? shown.rows : shown.height, profile.kitty ? p.rows : p.height);

      // A key ends the opening picture, which waits for one again after
      // the resize; one key only, as a second would pass the credits by.
      // The credits are text.
      ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
      t.send(" ");
      ASSERT_TRUE(t.waitForText(U"Авторы программы")) << t.dump();
      ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
      const SentImage last = received->images.back();
      EXPECT_TRUE(received->takenAwayAfter(last.at)) << "the image stayed over the text";
    }
    {
      TerminalOptions options;
      options.program = runatest::built("runa-fastclock");
      const auto received = script(options, profile);
      Terminal t(options);
      ASSERT_TRUE(t.waitUntil([&] { return !received->images.empty(); })) << t.dump();
      t.settle(0.05);
      ASSERT_EQ(::kill(t.pid(), SIGTERM), 0);
      const auto status = t.waitExit();
      ASSERT_TRUE(status && WIFSIGNALED(*status));
      EXPECT_TRUE(received->takenAwayAfter(received->images.back().at)) << "left on the screen by a signal";
      EXPECT_FALSE(t.alternateScreen());
    }
  }
}

}  // namespace
}  // namespace e2e
