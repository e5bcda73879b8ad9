// Letters that share their code with a function key's string (a Russian
// layout types 227 for "у", 247 for "ў"): typed, they act as that key on
// every screen that takes it, as on the PC, and beep where the key would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

bool menuShown(const Terminal& t) { return t.contains(U"-вверх/вниз"); }
bool helpShown(const Terminal& t) { return t.contains(U"-движение по тексту"); }

// The characters 219, 227 and 247 of F1, F9 and F10, as UTF-8.
constexpr const char* kF1Letter = "█";
constexpr const char* kF9Letter = "у";
constexpr const char* kF10Letter = "ў";

// Types `letter`, which the screen does not take: one beep, and the screen
// stays as it was.
void expectBeepOnly(Terminal& t, const char* letter) {
  SCOPED_TRACE(letter);
  const std::string before = t.dump();
  const int bells = t.bells();
  t.send(letter);
  EXPECT_TRUE(t.waitUntil([&] { return t.bells() > bells; }, 30)) << t.dump();
  // Back at its wait for a key, with nothing more done.
  EXPECT_TRUE(t.waitForKeyWait()) << t.dump();
  EXPECT_EQ(t.bells(), bells + 1);
  EXPECT_EQ(t.dump(), before);
}

TEST(SoftKeys, LettersWithAFunctionKeysCodeActAsThatKeyInTheMenuAndInATopic) {
  // No print spooler to be found, whatever this machine has.
  const SearchPath noSpooler;
  TerminalOptions options;
  options.path = noSpooler.value();
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const int bells = t.bells();
  // The menu takes F1 and F10 but not F9: у beeps there, as F9 does.
  expectBeepOnly(t, kF9Letter);
  ASSERT_TRUE(menuShown(t)) << t.dump();
  t.send(kF1Letter);
  ASSERT_TRUE(t.waitUntil([&] { return helpShown(t) && !menuShown(t); })) << t.dump();
  t.send(kF10Letter);
  ASSERT_TRUE(t.waitUntil([&] { return menuShown(t); })) << t.dump();

  t.send("\r");
  ASSERT_TRUE(t.waitUntil([&] { return inTopic(t); })) << t.dump();
  t.send(kF1Letter);
  ASSERT_TRUE(t.waitUntil([&] { return helpShown(t) && !inTopic(t); })) << t.dump();
  t.send(kF10Letter);
  ASSERT_TRUE(t.waitUntil([&] { return inTopic(t); })) << t.dump();
  EXPECT_EQ(t.bells(), bells + 1);
  // у prints the topic as F9 would; there is no spooler on the program's
  // PATH, so the run ends in error 68 at line 101.
  t.send(kF9Letter);
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 68);
  EXPECT_TRUE(t.contains(U"Возникла ошибка N  68  в строке 101")) << t.dump();
}

// ў in the menu leaves the program as F10 does: through the farewell, which
// draws itself whole and waits for a key, then status 0.
TEST(SoftKeys, TheLetterOfF10InTheMenuLeavesThroughTheFarewell) {
  const auto waits = headlessKeyWaits({platform::charKey(' '), platform::charKey(' '), platform::charKey(247)});
  ASSERT_FALSE(waits.empty());
  ASSERT_EQ(waits.back().mode, platform::Mode::Graphics);
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const int bells = t.bells();
  t.send(kF10Letter);
  ASSERT_TRUE(t.waitUntil([&] { return !menuShown(t); })) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait(60)) << t.dump();
  std::string report;
  EXPECT_EQ(differingCells(t, waits.back(), &report), 0) << report;
  t.send(" ");
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(t.bells(), bells);
  expectRestored(t);
}

}  // namespace
}  // namespace e2e
