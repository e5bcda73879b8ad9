// A terminal that reports a size no screen has (65535 x 65535, under a
// memory limit as a real user's session may have): the program shows its
// notice about the size instead of the screen, never crashes, and shows
// the screen again once the size is a real one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The screen read back is made large enough to hold the notice where the
// program puts it (the middle of the largest screen it draws) only while
// the notice is looked for, since reading back so many cells is slow.
constexpr int kLargeColumns = 1010, kLargeRows = 510;

TerminalOptions limited(TerminalOptions options = {}) {
  // The sanitizer's shadow memory does not fit under such a limit.
  if (!kSanitized) options.memoryLimit = rlim_t{1} << 30;
  return options;
}

std::u32string notice(const char* size) {
  const std::string text = std::string("Нужен терминал не больше 1000x500, сейчас ") + size;
  return fromUtf8(text);
}

TEST(AbsurdSize, AtTheStartTheNoticeIsShownAndTheScreenOnceTheSizeIsReal) {
  TerminalOptions options;
  options.columns = kLargeColumns;
  options.rows = kLargeRows;
  options.reportedColumns = 65535;
  options.reportedRows = 65535;
  Terminal t(limited(options));
  ASSERT_TRUE(t.waitForText(notice("65535x65535"))) << "status " << t.waitExit(0.1).value_or(-1);
  t.resize(80, 25);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  EXPECT_FALSE(t.contains(U"Нужен терминал"));
  expectEndedBy(t, SIGTERM);
}

TEST(AbsurdSize, AResizeToSizesNoScreenHasShowsTheNoticeEachTime) {
  Terminal t(limited());
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  const struct {
    int columns, rows;
    const char* shown;
  } sizes[] = {{65535, 65535, "65535x65535"}, {2000, 40, "2000x40"}, {100, 9000, "100x9000"}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.shown);
    t.resize(kLargeColumns, kLargeRows);
    t.reportSize(s.columns, s.rows);
    ASSERT_TRUE(t.waitForText(notice(s.shown))) << "status " << t.waitExit(0.1).value_or(-1);
    t.resize(80, 25);
    ASSERT_TRUE(t.waitUntil([&] { return t.contains(U"=RUNA=") && !t.contains(U"Нужен терминал"); })) << t.dump();
  }
  expectEndedBy(t, SIGTERM);
}

}  // namespace
}  // namespace e2e
