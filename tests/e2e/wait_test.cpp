// The terminal host keeps the hosts' contract for a wait: a key that
// arrives ends it, and so does the deadline; keys already in the buffer do
// not, nor does anything the host deals with by itself (a terminal's
// answer, a resize).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "harness.h"
#include "tests/support/build_tree.h"

namespace {

using e2e::Terminal;
using e2e::TerminalOptions;

// What a terminal sends when asked for its device attributes: an answer,
// which the host takes out of the input, never a key.
constexpr std::string_view kAnswer = "\x1b[?62;22c";

TEST(HostWait, OnlyANewKeyOrTheDeadlineEndsAWait) {
  TerminalOptions options;
  options.program = runatest::built("wait_driver");
  options.withData = false;
  Terminal t(options);
  ASSERT_TRUE(t.waitForText(U"first: waiting")) << t.dump();
  t.send("a");
  ASSERT_TRUE(t.waitForText(U"first: key, keys [a]")) << t.dump();

  // A pause with a key in the buffer runs to its deadline, through an
  // answer and a resize that arrive meanwhile.
  ASSERT_TRUE(t.waitForText(U"pause: waiting")) << t.dump();
  t.send(kAnswer);
  t.resize(100, 30);
  ASSERT_TRUE(t.waitUntil([&] { return t.contains(U"pause: deadline") || t.contains(U"pause: key"); })) << t.dump();
  EXPECT_TRUE(t.contains(U"pause: deadline, keys [a]")) << t.dump();

  // A key that arrives ends a pause long before its deadline.
  ASSERT_TRUE(t.waitForText(U"long pause: waiting")) << t.dump();
  t.send("b");
  ASSERT_TRUE(t.waitForText(U"long pause: key, keys [ab]")) << t.dump();

  // A wait for a key with keys in the buffer waits for a new one: an answer
  // and a resize do not end it.
  ASSERT_TRUE(t.waitForText(U"last: waiting")) << t.dump();
  t.send(kAnswer);
  t.resize(80, 25);
  t.settle(0.3);
  EXPECT_TRUE(t.contains(U"last: waiting")) << t.dump();
  EXPECT_FALSE(t.contains(U"last: key")) << t.dump();
  t.send("c");
  ASSERT_TRUE(t.waitForText(U"last: key, keys [abc]")) << t.dump();

  ASSERT_TRUE(t.waitForText(U"done")) << t.dump();
  t.send(" ");
  const auto status = t.waitExit();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
