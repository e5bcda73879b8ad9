#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/run.h"
#include "hosts/headless/headless_host.h"
#include "pc/run_error.h"

namespace {

// A host whose user goes away at the first wait for a key, as a terminal
// that is closed: it ends the run from inside the wait.
class GoneHost : public platform::HeadlessHost {
 public:
  void waitInput(platform::Keyboard&, std::optional<double>) override { throw platform::ProgramExit{9, "gone"}; }
};

TEST(Ending, AHostThatEndsTheRunGivesItsStatusAndItsReport) {
  GoneHost host;
  std::string report = "left from before";
  EXPECT_EQ(runa::run(host, ".", &report), 9);
  EXPECT_EQ(report, "gone");
}

std::string reasonFor(const std::function<void()>& failure) {
  try {
    failure();
  } catch (...) {
    return runa::stoppedReason();
  }
  return "nothing was thrown";
}

TEST(Ending, AFailureBelowTheProgramIsToldInOneLine) {
  EXPECT_EQ(reasonFor([] { throw std::runtime_error("no memory for the screen"); }),
            "runa: no memory for the screen");
  EXPECT_EQ(reasonFor([] { throw 42; }), "runa: stopped by an unexpected failure");
}

}  // namespace
