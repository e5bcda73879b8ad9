// The headless host keeps the hosts' contract for a wait: a key that
// arrives ends it, and so does the deadline; keys already in the buffer do
// not.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "pc/keyboard.h"

namespace {

using platform::charKey;

std::string taken(platform::Keyboard& keyboard) {
  std::string keys;
  for (std::string key = keyboard.look(); !key.empty(); key = keyboard.look()) keys += key;
  return keys;
}

struct WaitCase {
  const char* what;
  std::string inBuffer;                            // keys waiting when the wait begins
  std::vector<std::pair<double, char>> timedKeys;  // the script: arrival time, key
  std::string onWaitKeys;                          // keys that arrive at a wait for a key
  std::optional<double> deadline;
  double endsAt;
  std::string buffer;  // what the buffer holds afterwards
};

const std::vector<WaitCase> kWaits = {
    {"a key waiting does not end a pause", "a", {}, "", 2.0, 2.0, "a"},
    {"a key arriving ends a pause at its arrival", "a", {{0.5, 'b'}}, "", 2.0, 0.5, "ab"},
    {"a key arriving after the deadline leaves the pause to its end", "a", {{3.0, 'b'}}, "", 2.0, 2.0, "a"},
    {"a key that has reached the host ends a pause at once", "", {{0.0, 'b'}}, "", 2.0, 0.0, "b"},
    {"a key for a wait for a key does not end a pause", "", {}, "b", 2.0, 2.0, ""},
    {"a wait for a key with one waiting waits for the next", "a", {}, "b", std::nullopt, 0.0, "ab"},
    {"a wait for a key with one waiting waits for the next timed key", "a", {{1.5, 'b'}}, "", std::nullopt, 1.5,
     "ab"},
    {"a deadline already past ends a pause at once", "a", {{1.0, 'b'}}, "", 0.0, 0.0, "a"},
};

TEST(HeadlessWait, OnlyANewKeyOrTheDeadlineEndsAWait) {
  for (const WaitCase& c : kWaits) {
    SCOPED_TRACE(c.what);
    platform::HeadlessHost host;
    platform::Keyboard keyboard;
    for (const char key : c.inBuffer) keyboard.push(charKey(static_cast<std::uint8_t>(key)));
    for (const auto& [at, key] : c.timedKeys) host.keyAt(at, charKey(static_cast<std::uint8_t>(key)));
    host.typeOnWait(c.onWaitKeys);
    host.waitInput(keyboard, c.deadline);
    EXPECT_DOUBLE_EQ(host.now(), c.endsAt);
    EXPECT_EQ(taken(keyboard), c.buffer);
  }
}

// With nothing more to come, a wait for a key does not end on the keys
// in the buffer: the script has run dry, and the host says so.
TEST(HeadlessWait, AWaitForAKeyWithOnlyOldKeysStarves) {
  platform::HeadlessHost host;
  platform::Keyboard keyboard;
  keyboard.push(charKey('a'));
  EXPECT_THROW(host.waitInput(keyboard, std::nullopt), platform::Starved);
}

// The snapshot of a wait is the frame presented last, not whatever the
// program has drawn since without showing it.
TEST(HeadlessWait, AWaitRecordsTheFramePresentedLast) {
  platform::HeadlessHost host;
  platform::Keyboard keyboard;
  platform::DisplayMemory shown;
  shown.bytes[0] = 'x';
  host.present(shown, platform::Mode::Text);
  shown.bytes[0] = 'y';
  host.waitInput(keyboard, 1.0);
  ASSERT_EQ(host.snapshots.size(), 1u);
  EXPECT_EQ(host.snapshots[0].memory.bytes[0], 'x');
  EXPECT_EQ(host.snapshots[0].mode, platform::Mode::Text);
  EXPECT_FALSE(host.snapshots[0].forKey);
}

}  // namespace
