// A terminal that tells no window size (0 x 0: a serial line, some
// pseudo-terminals): the size is unknown, not the terminfo entry's 80 x 24.
// The program asks the terminal where the cursor stands once sent to the
// far corner, and draws its first frame at the size the answer gives; a
// terminal that does not answer leaves it the terminfo entry's.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

TEST(UnknownSize, TheTerminalIsAskedAndTheScreenFitsWhatItSays) {
  const auto waits = headlessKeyWaits({platform::charKey(' '), platform::charKey(' ')});
  ASSERT_FALSE(waits.empty());
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{100, 30}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    TerminalOptions options;
    options.sizeUnknown = true;
    options.columns = columns;
    options.rows = rows;
    Terminal t(options);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    EXPECT_FALSE(t.contains(U"Нужен терминал")) << t.dump();
    std::string report;
    EXPECT_EQ(differingCells(t, waits.back(), &report), 0) << report;
  }
}

TEST(UnknownSize, ATerminalThatDoesNotAnswerKeepsTheTerminfoSize) {
  TerminalOptions options;
  options.sizeUnknown = true;
  options.vtermAnswers = false;
  Terminal t(options);
  // xterm-256color's entry says 80 x 24, one row short: the text screens
  // after the opening picture say so.
  const std::u32string notice = U"Нужен терминал не меньше 80x25, сейчас 80x24";
  for (const double until = seconds() + kPatience; !t.contains(notice) && seconds() < until;)
    if (!t.waitForText(notice, 0.3)) t.send(" ");
  EXPECT_TRUE(t.contains(notice)) << t.dump();
}

}  // namespace
}  // namespace e2e
