// A host that keeps the files itself (the web page) hears of each opening
// before the file is looked at, holds an appended file from its opening to
// its closing whatever happens between, and fails a closing with the error
// of a file it could not keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "pc/files.h"
#include "pc/run_error.h"
#include "tests/support/run_error.h"
#include "tests/texts/texts_fixture.h"

namespace {

using namespace textstest;
using runatest::errorOf;

class RecordingKeeper : public platform::FileKeeper {
 public:
  int opening(const std::filesystem::path& path, bool appending) override {
    heard.push_back((appending ? "append " : "open ") + path.filename().string() +
                    (std::filesystem::exists(path) ? " (there)" : " (not there)"));
    if (arrives) std::ofstream(path, std::ios::binary) << arrives;
    arrives = nullptr;
    return refuse;
  }
  int closedAppended(const std::filesystem::path& path) override {
    heard.push_back("kept " + path.filename().string());
    return keepFails;
  }
  std::vector<std::string> heard;
  const char* arrives = nullptr;
  int refuse = 0;
  int keepFails = 0;
};

class Keeping : public ::testing::Test {
 protected:
  void SetUp() override {
    table.directory = dir.path();
    table.keeper = &keeper;
  }
  TempDir dir;
  platform::FileTable table;
  RecordingKeeper keeper;
};

TEST_F(Keeping, AFileThatArrivesWhileTheOpeningWaitsIsReadNotCreatedEmpty) {
  keeper.arrives = "0123456789";
  const int f = table.open("late.dat", 10);
  EXPECT_EQ(table.readRecord(f, 1), "0123456789");
  table.close(f);
  // Records files are not kept: only the opening is heard of.
  EXPECT_EQ(keeper.heard, (std::vector<std::string>{"open late.dat (not there)"}));
}

TEST_F(Keeping, AnAppendedFileIsHeldFromItsOpeningToItsClosing) {
  const int f = table.openAppend("log.err");
  table.write(f, "record\r\n");
  table.close(f);
  EXPECT_EQ(keeper.heard, (std::vector<std::string>{"append log.err (not there)", "kept log.err"}));
  EXPECT_EQ(readFile(dir / "log.err"), "record\r\n");
}

TEST_F(Keeping, TheKeepersErrorsStopTheOpeningOrFailTheClosing) {
  struct Case {
    const char* what;
    int refuse, keepFails, openingError, closingError;
  };
  for (const Case c : {Case{"a refused opening", 75, 0, 75, 0}, Case{"no room to keep it", 0, 61, 0, 61},
                       Case{"not allowed to keep it", 0, 70, 0, 70}}) {
    keeper.refuse = c.refuse;
    keeper.keepFails = c.keepFails;
    keeper.heard.clear();
    if (c.openingError) {
      EXPECT_EQ(errorOf([&] { table.openAppend("log.err"); }), c.openingError) << c.what;
      EXPECT_EQ(table.openCount(), 0u) << c.what;
      continue;
    }
    const int f = table.openAppend("log.err");
    table.write(f, "x");
    EXPECT_EQ(errorOf([&] { table.close(f); }), c.closingError) << c.what;
    EXPECT_FALSE(table.isOpen(f)) << c.what;
    EXPECT_EQ(keeper.heard.back(), "kept log.err") << c.what;
  }
}

TEST_F(Keeping, ClosingEverythingStillKeepsWhatWasAppendedAndSaysNothing) {
  keeper.keepFails = 61;
  const int log = table.openAppend("log.err");
  table.write(log, "part");
  table.open("data.dat", 10);
  table.closeAll();
  EXPECT_EQ(table.openCount(), 0u);
  EXPECT_EQ(std::count(keeper.heard.begin(), keeper.heard.end(), "kept log.err"), 1);
  EXPECT_FALSE(table.isOpen(log));
}

TEST_F(Keeping, AnAppendThatFailsAfterItsOpeningStillLetsTheFileGo) {
  // A folder where the log should be: the opening was heard of, and so is
  // the letting go, though the file never opened.
  fs::create_directory(dir / "log.err");
  EXPECT_EQ(errorOf([&] { table.openAppend("log.err"); }), 75);
  EXPECT_EQ(keeper.heard, (std::vector<std::string>{"append log.err (there)", "kept log.err"}));
}

}  // namespace
