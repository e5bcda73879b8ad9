// Sequences that are no key reach the program unasked: a report or answer
// meant for another program, a mouse report from a terminal someone left
// reporting, a parameter of ten thousand digits. Each goes whole: no bell,
// nothing on the screen changes, and the keys after it work.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace e2e {
namespace {

bool inTopic(const Terminal& t) { return t.contains(U"-печать"); }

TEST(UnaskedSequences, GoWholeWithoutABellAndTheKeysAfterThemWork) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"10,000 digits in a parameter", "\x1b[" + std::string(10000, '1') + "u"},
      {"10,000 semicolons", "\x1b[" + std::string(10000, ';') + "u"},
      {"an X10 mouse report", "\x1b[M !!"},
      {"a cursor position report", "\x1b[12;40R"},
      {"an OSC colour reply", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
      {"a DCS status string reply", "\x1bP1$r0m\x1b\\"},
  };
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send("\r");
  ASSERT_TRUE(t.waitUntil([&] { return inTopic(t); })) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const std::string topic = t.dump();
  const int bells = t.bells();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.send(c.bytes);
    // Back at its wait for a key alone: nothing is held any more.
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    EXPECT_EQ(t.bells(), bells);
    EXPECT_EQ(t.dump(), topic);
  }
  // Down scrolls the topic by a line.
  t.send("\x1b[B");
  ASSERT_TRUE(t.waitUntil([&] { return t.dump() != topic; })) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  EXPECT_TRUE(inTopic(t)) << t.dump();
  EXPECT_EQ(t.bells(), bells);
}

}  // namespace
}  // namespace e2e
