// A file opened for appending, as the diagnostic log is: created when
// missing, written from its end over the end-of-file marks that end it,
// and failing with the PC's errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "pc/files.h"
#include "tests/support/run_error.h"
#include "tests/texts/texts_fixture.h"

namespace {

using namespace textstest;
using runatest::errorOf;

const std::string kMark(1, '\x1a');

class Appending : public ::testing::Test {
 protected:
  void SetUp() override { table.directory = dir.path(); }
  // Appends `text` to the file `name` in one opening.
  void append(const std::string& name, const std::string& text) {
    const int f = table.openAppend(name);
    table.write(f, text);
    table.close(f);
  }
  TempDir dir;
  platform::FileTable table;
};

TEST_F(Appending, AMissingFileIsCreatedAndEachWriteFollowsTheLast) {
  const int f = table.openAppend("new.err");
  ASSERT_TRUE(fs::exists(dir / "new.err"));
  EXPECT_EQ(fs::file_size(dir / "new.err"), 0u);
  EXPECT_TRUE(table.writable(f));
  table.write(f, "ab\r\n");
  table.write(f, "cd\r\n");
  table.close(f);
  EXPECT_FALSE(table.isOpen(f));
  append("new.err", "ef\r\n");
  EXPECT_EQ(readFile(dir / "new.err"), "ab\r\ncd\r\nef\r\n");
}

TEST_F(Appending, WritingStartsOverTheEndOfFileMarksThatEndTheFile) {
  const struct {
    const char* what;
    std::string before;
    std::string kept;
  } cases[] = {
      {"no marks", "old\r\n", "old\r\n"},
      {"marks at the end", "old\r\n" + kMark + kMark, "old\r\n"},
      {"a mark with data after it", "a" + kMark + "b", "a" + kMark + "b"},
      {"a mark inside, marks at the end", "a" + kMark + "b" + kMark, "a" + kMark + "b"},
      {"only a mark", kMark, ""},
      // The PC looked at the last 128 bytes only.
      {"more marks than the PC looked at", "x" + std::string(200, '\x1a'), "x" + std::string(72, '\x1a')},
      {"exactly the marks it looked at", std::string(128, '\x1a'), ""},
  };
  for (const auto& c : cases) {
    writeFile(dir / "log.err", c.before);
    append("log.err", "new");
    EXPECT_EQ(readFile(dir / "log.err"), c.kept + "new") << c.what;
  }
}

// Another copy of the program that holds the file locked and never lets go
// (stopped, or hung): it is waited for a while, then the file is written
// unlocked, each write at the file's end as it stands then, so that copies
// that gave up on the same holder, and the holder itself, never write over
// one another's records.
TEST_F(Appending, AHolderThatNeverLetsGoIsGivenUpOnAndNoRecordIsWrittenOver) {
  writeFile(dir / "log.err", "old\r\n");
  const int holder = ::open((dir / "log.err").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  platform::FileTable other;
  other.directory = dir.path();
  for (platform::FileTable* t : {&table, &other}) t->lockWait = 0.2;
  const int mine = table.openAppend("log.err");
  const int theirs = other.openAppend("log.err");
  table.write(mine, "mine\r\n");
  other.write(theirs, "theirs\r\n");
  ASSERT_EQ(::write(holder, "holder's\r\n", 10), 10);
  table.close(mine);
  other.close(theirs);
  ::close(holder);
  EXPECT_EQ(readFile(dir / "log.err"), "old\r\nmine\r\ntheirs\r\nholder's\r\n");
}

TEST_F(Appending, AFileIsUsedOnlyTheWayItWasOpened) {
  writeFile(dir / "f.dat", "0123456789");
  const int records = table.open("f.dat", 10);
  const int log = table.openAppend("log.err");
  // The PC's "bad file mode", and "bad file number" once closed.
  EXPECT_EQ(errorOf([&] { table.write(records, "x"); }), 54);
  EXPECT_EQ(errorOf([&] { (void)table.readRecord(log, 1); }), 54);
  table.closeAll();
  EXPECT_EQ(errorOf([&] { table.write(log, "x"); }), 52);
  EXPECT_EQ(readFile(dir / "f.dat"), "0123456789");
}

TEST_F(Appending, FailuresRaiseThePcsErrors) {
  // A folder in its place: a path or access error.
  fs::create_directory(dir / "folder.err");
  EXPECT_EQ(errorOf([&] { table.openAppend("folder.err"); }), 75);
  // A full disk: the write fails.
  fs::create_symlink("/dev/full", dir / "full.err");
  const int full = table.openAppend("full.err");
  EXPECT_EQ(errorOf([&] { table.write(full, "x"); }), 61);
  table.closeAll();
  // A file that may only be read, and a folder where nothing may be made:
  // permission denied, and nothing is created.
  writeFile(dir / "ro.err", "old");
  fs::permissions(dir / "ro.err", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string complaint = asOrdinaryUser(dir.path(), [this]() -> std::string {
    platform::FileTable t;
    t.directory = dir.path();
    if (const int e = errorOf([&] { t.openAppend("ro.err"); }); e != 70) return "read-only: " + std::to_string(e);
    t.directory = dir / "locked";
    if (const int e = errorOf([&] { t.openAppend("new.err"); }); e != 70) return "locked: " + std::to_string(e);
    if (fs::exists(dir / "locked" / "new.err")) return "created in a locked folder";
    if (t.openCount() != 0) return "a failed opening left a file open";
    return "";
  });
  EXPECT_EQ(complaint, "");
  EXPECT_EQ(readFile(dir / "ro.err"), "old");
}

}  // namespace
