// The record files and the reading rules of the data files: records past
// the end, opening missing and read-only files, the errors of
// failed openings, the line-range read, and the registry's close-all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include "app/procedures.h"
#include "app/state.h"
#include "pc/files.h"
#include "pc/run_error.h"
#include "tests/texts/texts_fixture.h"
#include "texts/datafiles.h"
#include "tests/support/run_error.h"

namespace {

using namespace textstest;

using runatest::errorOf;

class Files : public ::testing::Test {
 protected:
  void SetUp() override { table.directory = dir.path(); }
  TempDir dir;
  platform::FileTable table;
};

TEST_F(Files, RecordKIsTheLBytesFromOffsetKMinus1TimesL) {
  writeFile(dir / "f.dat", "aaaaaaaaaabbbbbbbbbbccccccccccddd");
  const int f = table.open("f.dat", 10);
  EXPECT_TRUE(table.writable(f));
  EXPECT_EQ(table.readRecord(f, 1), "aaaaaaaaaa");
  EXPECT_EQ(table.readRecord(f, 3), "cccccccccc");
  // A last record cut short is completed with zero bytes; one wholly past
  // the end is all zero bytes.
  EXPECT_EQ(table.readRecord(f, 4), std::string("ddd") + std::string(7, '\0'));
  EXPECT_EQ(table.readRecord(f, 5), std::string(10, '\0'));
  EXPECT_EQ(table.readRecord(f, 100000), std::string(10, '\0'));
  for (long k : {0L, -1L}) EXPECT_EQ(errorOf([&] { table.readRecord(f, k); }), 63) << k;
  // Reading changes nothing of the file.
  EXPECT_EQ(readFile(dir / "f.dat"), "aaaaaaaaaabbbbbbbbbbccccccccccddd");
}

// A block of records is the records one after another, whatever part of
// it lies past the end: a last record cut short and the records beyond
// read as zero bytes, as they do one by one.
TEST_F(Files, ABlockOfRecordsIsTheRecordsOneAfterAnother) {
  writeFile(dir / "f.dat", "aaaaaaaaaabbbbbbbbbbccccccccccddd");
  const int f = table.open("f.dat", 10);
  const struct {
    long first;
    std::size_t count;
  } ranges[] = {{1, 1}, {1, 3}, {2, 2}, {3, 2}, {1, 6}, {4, 1}, {5, 3}, {100000, 2}};
  for (const auto& [first, count] : ranges) {
    std::string oneByOne;
    for (std::size_t i = 0; i < count; ++i) oneByOne += table.readRecord(f, first + static_cast<long>(i));
    EXPECT_EQ(table.readRecords(f, first, count), oneByOne) << first << " x " << count;
  }
  EXPECT_EQ(table.readRecords(f, 1, 4), std::string("aaaaaaaaaabbbbbbbbbbccccccccccddd") + std::string(7, '\0'));
  // Nothing asked for reads nothing, from any record; a block that starts
  // before record 1 is error 63.
  EXPECT_EQ(table.readRecords(f, 0, 0), "");
  for (long k : {0L, -1L}) EXPECT_EQ(errorOf([&] { table.readRecords(f, k, 3); }), 63) << k;
}

TEST_F(Files, AMissingFileIsCreatedEmpty) {
  const int f = table.open("new.dat", 71);
  ASSERT_TRUE(fs::exists(dir / "new.dat"));
  EXPECT_EQ(fs::file_size(dir / "new.dat"), 0u);
  EXPECT_EQ(table.readRecord(f, 1), std::string(71, '\0'));
}

TEST_F(Files, EachOpeningHasItsOwnNumberAndCloseAllClosesThemAll) {
  writeFile(dir / "a.dat", "0123456789");
  const int first = table.open("a.dat", 10);
  const int second = table.open("a.dat", 5);
  EXPECT_NE(first, second);
  EXPECT_EQ(table.readRecord(first, 1), "0123456789");
  EXPECT_EQ(table.readRecord(second, 2), "56789");
  table.close(first);
  EXPECT_EQ(table.readRecord(second, 1), "01234");
  EXPECT_EQ(table.openCount(), 1u);
  table.closeAll();
  EXPECT_EQ(table.openCount(), 0u);
  // Reading through a closed number is the PC's "bad file number".
  EXPECT_EQ(errorOf([&] { table.readRecord(second, 1); }), 52);
}

TEST_F(Files, AHandleLeftAfterCloseAllLeavesALaterOpeningAlone) {
  writeFile(dir / "a.dat", "0123456789");
  platform::OpenFile stale(table, "a.dat", 10);
  EXPECT_TRUE(stale.isOpen());
  table.closeAll();
  EXPECT_FALSE(stale.isOpen());
  const int reused = table.open("a.dat", 10);
  EXPECT_EQ(reused, stale.number());
  stale.close();
  EXPECT_TRUE(table.isOpen(reused));
  EXPECT_EQ(errorOf([&] { (void)stale.record(1); }), 52);
  {
    platform::OpenFile scoped(table, "a.dat", 10);
    EXPECT_EQ(table.openCount(), 2u);
  }
  EXPECT_EQ(table.openCount(), 1u);
}

TEST_F(Files, AFileThatMayOnlyBeReadIsOpenedForReadingAlone) {
  writeFile(dir / "ro.dat", "0123456789");
  fs::permissions(dir / "ro.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  writeFile(dir / "secret.dat", "x");
  fs::permissions(dir / "secret.dat", fs::perms::none);
  const std::string complaint = asOrdinaryUser(dir.path(), [this]() -> std::string {
    platform::FileTable t;
    t.directory = dir.path();
    const int f = t.open("ro.dat", 10);
    if (t.writable(f)) return "opened for writing";
    if (t.readRecord(f, 1) != "0123456789") return "wrong record";
    // A missing file where none may be created, and a file that may not
    // even be read: permission denied.
    t.directory = dir / "locked";
    if (const int e = errorOf([&] { t.open("new.dat", 10); }); e != 70) return "locked: " + std::to_string(e);
    if (fs::exists(dir / "locked" / "new.dat")) return "created in a locked folder";
    t.directory = dir.path();
    if (const int e = errorOf([&] { t.open("secret.dat", 10); }); e != 70) return "secret: " + std::to_string(e);
    return "";
  });
  EXPECT_EQ(complaint, "");
}

TEST_F(Files, AFileThatCannotBeOpenedGivesThePathError) {
  fs::create_directory(dir / "runabaza.dat");
  EXPECT_EQ(errorOf([&] { table.open("runabaza.dat", 10); }), 75);
  table.directory = dir / "no" / "such" / "folder";
  EXPECT_EQ(errorOf([&] { table.open("runabaza.dat", 10); }), 75);
  EXPECT_EQ(table.openCount(), 0u);
}

// What is not a file is a path error at once, for records and for
// appending alike; a link to a file is followed, but a missing file is not
// created where a link that points nowhere points; a device is a file.
TEST_F(Files, FifosAndLinksThatPointNowhereArePathErrors) {
  ASSERT_EQ(::mkfifo((dir / "fifo.dat").c_str(), 0644), 0);
  fs::create_symlink(dir / "nowhere.dat", dir / "dangling.dat");
  writeFile(dir / "real.dat", "0123456789");
  fs::create_symlink(dir / "real.dat", dir / "link.dat");
  for (const char* name : {"fifo.dat", "dangling.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(errorOf([&] { table.open(name, 10); }), 75);
    EXPECT_EQ(errorOf([&] { table.openAppend(name); }), 75);
  }
  EXPECT_FALSE(fs::exists(dir / "nowhere.dat"));
  EXPECT_EQ(table.openCount(), 0u);
  const int f = table.open("link.dat", 10);
  EXPECT_EQ(table.readRecord(f, 1), "0123456789");
  table.directory = "/dev";
  const int zero = table.open("zero", 4);
  EXPECT_EQ(table.readRecord(zero, 3), std::string(4, '\0'));
  // A FIFO that may only be read would wait in open for a writer.
  fs::permissions(dir / "fifo.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string complaint = asOrdinaryUser(dir.path(), [this]() -> std::string {
    platform::FileTable t;
    t.directory = dir.path();
    if (const int e = errorOf([&] { t.open("fifo.dat", 10); }); e != 75) return "fifo: " + std::to_string(e);
    return "";
  });
  EXPECT_EQ(complaint, "");
}

TEST(FileErrors, TheSystemsCausesMapToThePCsNumbers) {
  const std::pair<int, int> cases[] = {
      {EACCES, 70},      {EPERM, 70},  {EROFS, 70},   {ENOSPC, 61},  {EDQUOT, 61}, {ENOMEDIUM, 71},
      {EMEDIUMTYPE, 72}, {EBADMSG, 72}, {EUCLEAN, 72}, {EIO, 57},     {ENOENT, 75}, {ENOTDIR, 75},
      {EISDIR, 75},      {EMFILE, 75}, {ENAMETOOLONG, 75}};
  for (const auto& [errnum, number] : cases) EXPECT_EQ(platform::fileErrorNumber(errnum), number) << errnum;
}

class LineRange : public ::testing::Test {
 protected:
  void SetUp() override {
    runa::state = runa::State{};
    runa::pc.reset(host);
    runa::pc.files.directory = dir.path();
  }
  TempDir dir;
  platform::HeadlessHost host;
};

TEST_F(LineRange, LoadsRecordsFToFPlusNMinus1WithoutTheirRecordEnds) {
  writeFile(dir / "runalect.dat", textFile('L', 30));
  runa::TextLines lines;
  platform::OpenFile handle = runa::readlines(runa::kLectureFile, 7, 5, lines);
  ASSERT_EQ(lines.count(), 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(lines.line(i), lectureLine(6 + i));
  // The handle stays open for the caller.
  EXPECT_TRUE(handle.isOpen());
  EXPECT_EQ(runa::pc.files.openCount(), 1u);
  handle.close();
  EXPECT_EQ(runa::pc.files.openCount(), 0u);
}

// A range that runs past the end of the file: the lines past it are 69
// zero bytes, the record cut short is completed with them; no error.
TEST_F(LineRange, LinesPastTheEndOfTheFileAreZeroBytes) {
  std::string lecture = textFile('L', 10);
  lecture.resize(lecture.size() - 71 + 20);  // record 10 cut after 20 bytes
  writeFile(dir / "runalect.dat", lecture);
  runa::TextLines lines;
  platform::OpenFile handle = runa::readlines(runa::kLectureFile, 8, 5, lines);
  ASSERT_EQ(lines.count(), 5);
  EXPECT_EQ(lines.line(1), lectureLine(8));
  EXPECT_EQ(lines.line(2), lectureLine(9));
  EXPECT_EQ(lines.line(3), lectureLine(10).substr(0, 20) + std::string(49, '\0'));
  for (int i : {4, 5}) EXPECT_EQ(lines.line(i), std::string(69, '\0')) << i;
  // A row past the last line shows blanks.
  EXPECT_EQ(lines.line(6), std::string(69, ' '));
  // The first line read from record 0 is error 63.
  EXPECT_EQ(errorOf([&] { runa::readlines(runa::kLectureFile, 0, 3, lines); }), 63);
}

TEST_F(LineRange, ANegativeCountFailsBeforeTheFileIsOpened) {
  runa::TextLines lines;
  EXPECT_EQ(errorOf([&] { runa::readlines(runa::kLectureFile, 5, -1, lines); }), 9);
  EXPECT_FALSE(fs::exists(dir / "runalect.dat"));
  // A count of 0 reads nothing, but the file is opened (and so created).
  platform::OpenFile handle = runa::readlines(runa::kLectureFile, 0, 0, lines);
  EXPECT_EQ(lines.count(), 0);
  EXPECT_TRUE(fs::exists(dir / "runalect.dat"));
}

TEST_F(LineRange, LoadtopicReadsTheTopicsIndexRecordAndClosesTheIndex) {
  writeFile(dir / "runabaza.dat", indexFile({{"   1", "   2"}, {"  10", "  20"}, {" 120", " 245"}}));
  runa::topic = 3;
  runa::loadtopic();
  EXPECT_EQ(runa::n1, 120);
  EXPECT_EQ(runa::n2, 245);
  EXPECT_EQ(runa::b, 126);
  EXPECT_EQ(runa::pc.files.openCount(), 0u);
  // A topic past the end of the index reads as zero bytes: lines 0..0.
  runa::topic = 15;
  runa::loadtopic();
  EXPECT_EQ(runa::n1, 0);
  EXPECT_EQ(runa::n2, 0);
  EXPECT_EQ(runa::b, 1);
}

}  // namespace
