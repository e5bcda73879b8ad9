// The plain line after a run that a run-time error ended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/run_end.h"
#include "pc/run_error.h"

namespace {

struct Case {
  int error, logFailure;
  const char* log;
  const char* line;
};

TEST(RunEnd, SaysTheErrorItsMeaningAndWhereTheRecordIs) {
  const Case cases[] = {
      {68, 0, "/home/u/.local/share/runa/runa-!!!.err",
       "RUNA stopped on run-time error 68 (no printer); its record is in '/home/u/.local/share/runa/runa-!!!.err'"},
      {27, 61, "/w/runa-!!!.err",
       "RUNA stopped on run-time error 27 (printer out of paper); its record could not be written to "
       "'/w/runa-!!!.err': error 61 (disk full)"},
      // A number this program never raises is still said, without a meaning.
      {99, 0, "/w/runa-!!!.err", "RUNA stopped on run-time error 99; its record is in '/w/runa-!!!.err'"},
      {75, 0, "/it's here/runa-!!!.err",
       "RUNA stopped on run-time error 75 (path or file access error); its record is in "
       "'/it'\\''s here/runa-!!!.err'"},
  };
  for (const auto& c : cases) EXPECT_EQ(runa::errorEndNotice(c.error, c.logFailure, c.log), c.line);
}

TEST(RunEnd, EveryErrorThePcRaisesHasAMeaning) {
  namespace err = platform::err;
  for (const int n : {err::kIllegalFunctionCall, err::kOverflow, err::kOutOfMemory, err::kSubscriptOutOfRange,
                      err::kOutOfStringSpace, err::kDeviceTimeout, err::kDeviceFault, err::kOutOfPaper,
                      err::kInternal, err::kDeviceIo, err::kDiskFull, err::kBadRecordNumber,
                      err::kDeviceUnavailable, err::kPermissionDenied, err::kDiskNotReady, err::kDiskMedia,
                      err::kPathAccess})
    EXPECT_FALSE(runa::errorMeaning(n).empty()) << n;
}

// The quoted path, given back to a shell, is the path again: one word,
// nothing in it expanded.
TEST(RunEnd, TheQuotedPathIsOneWordForTheShell) {
  for (const std::string path : {"/w/runa-!!!.err", "/it's/a $HOME `x` \"y\" *\\/runa-!!!.err"}) {
    const std::string command = "printf '%s|' " + runa::shellQuoted(path);
    std::FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string got;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) got += buffer;
    EXPECT_EQ(::pclose(out), 0);
    EXPECT_EQ(got, path + "|");
  }
}

}  // namespace
