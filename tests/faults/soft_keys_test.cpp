// Letters that share their code with a function key's string (a Russian
// layout types 227 for "у"): typed, they are keys that mean nothing, so
// they beep and change nothing; the function keys keep their strings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

bool inTopic(const Terminal& t) { return t.contains(U"-печать"); }
bool menuShown(const Terminal& t) { return t.contains(U"-вверх/вниз"); }

struct Letter {
  const char* name;
  const char* utf8;
};

// The characters 219, 227 and 247 of F1, F9 and F10, as UTF-8.
const Letter kLetters[] = {{"█ (219, F1's)", "█"}, {"у (227, F9's)", "у"}, {"ў (247, F10's)", "ў"}};

// Types `letter` and waits for the beep; the screen must stay as it was.
void expectBeepOnly(Terminal& t, const Letter& letter) {
  SCOPED_TRACE(letter.name);
  const std::string before = t.dump();
  const int bells = t.bells();
  t.send(letter.utf8);
  EXPECT_TRUE(t.waitUntil([&] { return t.bells() > bells; }, 5)) << t.dump();
  // Back at its wait for a key, with nothing more done.
  EXPECT_TRUE(t.waitForKeyWait()) << t.dump();
  EXPECT_EQ(t.bells(), bells + 1);
  EXPECT_EQ(t.dump(), before);
}

TEST(SoftKeys, LettersWithAFunctionKeysCodeBeepInTheMenuAndInATopic) {
  // No print spooler to be found, whatever this machine has.
  const SearchPath noSpooler;
  TerminalOptions options;
  options.path = noSpooler.value();
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  for (const Letter& letter : kLetters) expectBeepOnly(t, letter);
  ASSERT_TRUE(menuShown(t)) << t.dump();

  t.send("\r");
  ASSERT_TRUE(t.waitUntil([&] { return inTopic(t); })) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  for (const Letter& letter : kLetters) expectBeepOnly(t, letter);
  ASSERT_TRUE(inTopic(t)) << t.dump();
  // Nothing was printed and nothing failed: no log was written.
  EXPECT_FALSE(t.waitExit(0.2)) << t.dump();
  EXPECT_FALSE(std::filesystem::exists(t.directory() / "runa-!!!.err"));

  // F1 still opens the help, F10 closes it; F9 still prints (there is no
  // spooler on the program's PATH, so the run ends in error 68 at line 101).
  t.send("\x1bOP");
  ASSERT_TRUE(t.waitUntil([&] { return !inTopic(t) && t.contains(U"-движение по тексту"); })) << t.dump();
  t.send("\x1b[21~");
  ASSERT_TRUE(t.waitUntil([&] { return inTopic(t); })) << t.dump();
  t.send("\x1b[20~");
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 68);
  EXPECT_TRUE(t.contains(U"Возникла ошибка N  68  в строке 101")) << t.dump();
}

}  // namespace
}  // namespace e2e
