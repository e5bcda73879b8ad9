// Printing a topic with F9, run as the whole program: the bytes on the
// printer port, the screen and view left as they were, and the printer's
// faults ending the run with their numbers.
#include <gtest/gtest.h>

#include "app/state.h"
#include "tests/texts/texts_fixture.h"

namespace {

using namespace textstest;

std::string printed(int first, int last) {
  std::string bytes;
  for (int r = first; r <= last; ++r) bytes += lectureLine(r) + "\r\n";
  return bytes;
}

// A printer that notes, for every write, how many files were open.
class WatchedPrinter : public platform::HeadlessPrinter {
 public:
  void write(std::span<const std::uint8_t> bytes) override {
    filesOpen.push_back(runa::pc.files.openCount());
    HeadlessPrinter::write(bytes);
  }
  std::vector<std::size_t> filesOpen;
};

class WatchedHost : public RunHost {
 public:
  platform::PrinterDevice& printer() override { return watched; }
  WatchedPrinter watched;
};

class Printing : public ::testing::Test {
 protected:
  void SetUp() override { writeStandardFiles(dir.path()); }
  TempDir dir;
};

TEST_F(Printing, F9TwicePrintsTwoCopiesOneStraightAfterTheOther) {
  RunHost host;
  host.choose(k21);
  host.press({kPgDn, kF9, kF9, kUp, kEsc, kEsc});
  EXPECT_EQ(runa::run(host, dir.path()), 0);
  const std::string copy = printed(21, 41);
  EXPECT_EQ(copy.size(), 21u * 71);
  EXPECT_EQ(host.printerDevice.bytes, copy + copy);
  // The port was opened by the first line and kept; each copy is a job.
  EXPECT_EQ(host.printerDevice.opens, 1);
  EXPECT_EQ(host.printerDevice.jobs, 2);

  // Before F9, after the first and after the second F9: the same screen;
  // the view then moves on from where it was.
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 2u + 6);
  EXPECT_EQ(windowText(screens[3]), expectedWindow(lectureLine, 22, 41));
  EXPECT_EQ(page0(screens[4]), page0(screens[3]));
  EXPECT_EQ(page0(screens[5]), page0(screens[3]));
  EXPECT_EQ(windowText(screens[6]), expectedWindow(lectureLine, 21, 41));
  EXPECT_EQ(host.beeps(), 0);
}

TEST_F(Printing, LinesArePrintedAsStoredZeroBytesAndBlanksIncluded) {
  RunHost host;
  host.choose(kPastEnd);
  host.press({kF9, kEsc, kEsc});
  EXPECT_EQ(runa::run(host, dir.path()), 0);
  std::string expected = printed(111, 116);
  for (int i = 0; i < 4; ++i) expected.append(69, '\0').append("\r\n");
  EXPECT_EQ(host.printerDevice.bytes, expected);
}

TEST_F(Printing, TheTopicIsReadThroughASecondHandleWhileTheViewerKeepsItsOwn) {
  WatchedHost host;
  host.choose(kShort);
  host.press({kF9, kEsc, kEsc});
  EXPECT_EQ(runa::run(host, dir.path()), 0);
  EXPECT_EQ(host.watched.bytes, printed(92, 96));
  // One write per line, each with the viewer's and the printing's handles
  // open; afterwards the viewer's alone.
  EXPECT_EQ(host.watched.filesOpen, std::vector<std::size_t>(5, 2));
  EXPECT_EQ(host.filesOpen.back(), 0u);
  EXPECT_EQ(host.filesOpen[kShort], 1u);
  EXPECT_EQ(host.filesOpen[kShort + 1], 1u);
}

TEST_F(Printing, TheFirstPortOpeningServesTheWholeRun) {
  RunHost host;
  host.choose(k20);
  host.press({kF9, kEsc});
  host.choose(1);  // the bar stays on entry 1
  host.press({kEnd, kF9, kEsc, kEsc});
  EXPECT_EQ(runa::run(host, dir.path()), 0);
  EXPECT_EQ(host.printerDevice.bytes, printed(1, 20) + printed(1, 20));
  EXPECT_EQ(host.printerDevice.opens, 1);
  EXPECT_EQ(host.printerDevice.jobs, 2);
}

TEST_F(Printing, AnEmptyTopicSendsNothingAndMakesNoJob) {
  // Before any printing: the printer is not even opened.
  {
    RunHost host;
    host.choose(kEmpty);
    host.press({kF9, kEsc, kEsc});
    EXPECT_EQ(runa::run(host, dir.path()), 0);
    EXPECT_TRUE(host.printerDevice.bytes.empty());
    EXPECT_EQ(host.printerDevice.opens, 0);
    EXPECT_EQ(host.printerDevice.jobs, 0);
  }
  // After a topic was printed: still no empty job on the open port.
  RunHost host;
  host.choose(k20);
  host.press({kF9, kEsc});
  host.choose(kEmpty);
  host.press({kF9, kEsc, kEsc});
  EXPECT_EQ(runa::run(host, dir.path()), 0);
  EXPECT_EQ(host.printerDevice.bytes, printed(1, 20));
  EXPECT_EQ(host.printerDevice.jobs, 1);
}

struct FaultCase {
  platform::PrinterFault fault;
  int error;
};

TEST_F(Printing, EachPrinterFaultEndsTheRunWithItsNumber) {
  const FaultCase cases[] = {{platform::PrinterFault::NoPort, 68},
                             {platform::PrinterFault::OutOfPaper, 27},
                             {platform::PrinterFault::NotReady, 24},
                             {platform::PrinterFault::WriteFault, 25},
                             {platform::PrinterFault::Other, 57}};
  for (const FaultCase& t : cases) {
    SCOPED_TRACE(t.error);
    RunHost host;
    host.printerDevice.fault = t.fault;
    // The fault strikes in the middle of the second line.
    host.printerDevice.faultAfter = 71 + 30;
    host.choose(k21);
    host.press({kF9});
    EXPECT_EQ(runa::run(host, dir.path()), t.error);
    EXPECT_EQ(runa::state.err, t.error);
    EXPECT_EQ(runa::state.erl, 101);
    // What went out before the fault stays printed.
    const std::string sent = t.fault == platform::PrinterFault::NoPort ? "" : printed(21, 41).substr(0, 101);
    EXPECT_EQ(host.printerDevice.bytes, sent);
    EXPECT_EQ(host.printerDevice.jobs, 0);
    EXPECT_EQ(runa::pc.files.openCount(), 0u);
  }
}

// A printer that stops taking bytes holds the program for the port's
// time-out, 30 seconds on the host's clock, then fails as not ready.
TEST_F(Printing, AStalledPrinterTimesOutAfterThirtySeconds) {
  RunHost host;
  host.printerDevice.fault = platform::PrinterFault::Stalled;
  host.printerDevice.faultAfter = 71 * 3;
  host.choose(k21);
  host.press({kF9});
  EXPECT_EQ(runa::run(host, dir.path()), 24);
  EXPECT_EQ(runa::state.erl, 101);
  EXPECT_EQ(host.printerDevice.bytes, printed(21, 23));
  // The last wait is the one F9 came at: the trap waits for nothing.
  ASSERT_EQ(host.keyScreens().size(), 3u);
  const double pressed = host.snapshots.back().time;
  EXPECT_GE(host.now() - pressed, platform::kPrinterTimeout);
  EXPECT_LT(host.now() - pressed, platform::kPrinterTimeout + 1);
}

}  // namespace
