// The log on a full disk: the trap cannot write its record, so it stops at
// once with a short report of that second failure; the terminal is given
// back and the report stays readable in it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(FullDisk, TheTrapStopsWithAShortReportAndGivesTheTerminalBack) {
  Terminal t;
  const fs::path log = t.directory() / "runa-!!!.err";
  fs::create_symlink("/dev/full", log);
  // Without the index file, the first topic's first line is record 0:
  // a failure (63) that the trap must log.
  fs::remove(t.directory() / "runabaza.dat");
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send("\r");
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  // The run ended by the failure it had, not by the log's.
  EXPECT_EQ(WEXITSTATUS(*status), 63);

  const termios m = t.modes();
  EXPECT_TRUE(m.c_lflag & ICANON);
  EXPECT_TRUE(m.c_lflag & ECHO);
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_TRUE(t.cursorVisible());
  // The short report, and only it: the record's own report never came.
  const auto report = t.find(U"Ошибка 61 при записи runa-!!!.err");
  ASSERT_TRUE(report) << t.dump();
  EXPECT_EQ(report->second, 0);
  EXPECT_FALSE(t.contains(U"Возникла ошибка")) << t.dump();
  // And in plain words that the record could not be written.
  const std::string plain = "RUNA stopped on run-time error 63 (bad record number); its record could not be "
                            "written to '" + fs::canonical(t.directory()).string() + "/runa-!!!.err': error 61 (disk full)";
  const auto below = [&] { return t.rowsFrom(report->first + 1).rfind(fromUtf8(plain), 0) == 0; };
  EXPECT_TRUE(t.waitUntil(below)) << plain << "\n" << t.dump();
  // The log is still the full disk: nothing was made in its place.
  EXPECT_TRUE(fs::is_symlink(log));
  EXPECT_EQ(fs::read_symlink(log), "/dev/full");
}

// A file-size limit reached while the record is written: the write fails
// (the limit's signal must not end the program), the trap's own failure
// path reports it, the run ends with the first failure's number, and what
// was written of the record stays.
TEST(FileSizeLimit, TheTrapReportsTheFailedWriteAndEndsWithTheFirstError) {
  TerminalOptions options;
  options.fileSizeLimit = 1000;
  Terminal t(options);
  fs::remove(t.directory() / "runabaza.dat");
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send("\r");
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << (WIFSIGNALED(*status) ? strsignal(WTERMSIG(*status)) : "") << "\n" << t.dump();
  EXPECT_EQ(WEXITSTATUS(*status), 63);
  expectRestored(t);
  const auto report = t.find(U"Ошибка 75 при записи runa-!!!.err");
  ASSERT_TRUE(report) << t.dump();
  EXPECT_FALSE(t.contains(U"Возникла ошибка")) << t.dump();
  EXPECT_EQ(fs::file_size(t.directory() / "runa-!!!.err"), 1000u);
}

}  // namespace
}  // namespace e2e
