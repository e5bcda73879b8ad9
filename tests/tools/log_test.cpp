// runadata log: the program's log as text in the terminal's encoding, the
// PC's arrows as arrows and no byte of it ever a control character.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/tools/harness.h"
#include "tests/support/build_tree.h"

namespace runadata_test {
namespace {

const fs::path kGolden = runatest::sourceDir() / "tests/app/golden/missing-index.err";
const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8"};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

bool hasControlBytes(const std::string& text) {
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte < 32 && ch != '\n') || byte == 127) return true;
  }
  return false;
}

// A record as the program writes it: 49 lines with CR LF, its screen copy
// (lines 21 to 45) the 80 bytes of each row.
std::string record(const std::vector<std::string>& screen) {
  const std::string bar(80, static_cast<char>(254));
  std::string bytes = bar + "\r\n";
  for (int line = 2; line <= 20; ++line) bytes += "line " + std::to_string(line) + "\r\n";
  for (int row = 0; row < 25; ++row) {
    std::string cells = row < static_cast<int>(screen.size()) ? screen[static_cast<std::size_t>(row)] : "";
    cells.resize(80, ' ');
    bytes += cells + "\r\n";
  }
  return bytes + "\r\n" + "error line\r\n" + bar + "\r\n\r\n";
}

TEST(Log, TheProgramsRecordReadsAsItsScreenShowedIt) {
  const Result run = runadata({"log", kGolden.string()}, kUtf8);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(hasControlBytes(run.out));
  const auto lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 49u) << run.out;
  EXPECT_EQ(lines[0], repeated("■", 80));
  EXPECT_EQ(lines[8], "Дата          22-12-2026");
  EXPECT_EQ(lines[17], "Размерность лекционного массива b=         1");
  // The main screen's hint line, row 25 of the screen copy: the arrows as
  // the PC showed them, not as control codes.
  EXPECT_EQ(lines[44].rfind("↑/↓-вверх/вниз Home/End-сам.верх/низ", 0), 0u) << lines[44];
  EXPECT_EQ(lines[46], "Ошибка N 63 в строке 920");
  EXPECT_EQ(lines[47], repeated("■", 80));
  EXPECT_EQ(lines[48], "");
}

// Picture data in the screen copy may hold any byte, CR and LF among
// them: each row stays one line of 80 characters, each byte the glyph the
// PC's screen shows for it.
TEST(Log, EveryByteOfTheScreenCopyShowsAsItsGlyph) {
  std::vector<std::string> screen(4);
  for (int byte = 0; byte < 256; ++byte) screen[static_cast<std::size_t>(byte / 64)] += static_cast<char>(byte);
  screen[0].replace(60, 2, "\r\n");  // a line end inside a row
  TempDir dir;
  writeFile(dir / "runa-!!!.err", record(screen) + record({"second"}));
  const Result run = runadata({"log", (dir / "runa-!!!.err").string()}, kUtf8);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(hasControlBytes(run.out));
  const auto lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 98u) << run.out;
  // 0 a blank, 1 ☺, 10 ◙, 13 ♪, 24 ↑, 25 ↓, 26 →, 27 ←, and the CR LF put
  // in at 60 as ♪◙.
  EXPECT_EQ(lines[20], " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;♪◙>?");
  EXPECT_EQ(lines[21], "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂");
  EXPECT_EQ(lines[22], "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐");
  // 255 is the PC's blank that is no space: it stays.
  EXPECT_EQ(lines[23], "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀рстуфхцчшщъыьэюяЁёЄєЇїЎў°∙·√№¤■\u00A0");
  EXPECT_EQ(lines[24], "");  // a row of blanks
  EXPECT_EQ(lines[49 + 20], "second");
}

// What a log that could not be written whole keeps: its lines up to where
// it ends, the last one without its line end.
TEST(Log, ARecordCutShortShowsWhatThereIs) {
  TempDir dir;
  const std::string whole = record({"first row"});
  writeFile(dir / "log", whole.substr(0, whole.find("first row") + 5));
  const Result run = runadata({"log", (dir / "log").string()}, kUtf8);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 21u) << run.out;
  EXPECT_EQ(lines[20], "first");
}

// A terminal whose encoding lacks Cyrillic gets '?' for what it cannot
// show, and is told so once, with the way out.
TEST(Log, AnEncodingWithoutCyrillicGetsQuestionMarksAndANotice) {
  const Result run = runadata({"log", kGolden.string()}, {"LC_ALL=C"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(lines[46], "?????? N 63 ? ?????? 920");
  EXPECT_EQ(lines[1], "c=             0");
  for (const char ch : run.out) EXPECT_LT(static_cast<unsigned char>(ch), 128) << "not ASCII";
  EXPECT_NE(run.err.find("have no place in this terminal's encoding (ANSI_X3.4-1968)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("a UTF-8 locale shows them all"), std::string::npos) << run.err;
  EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
}

TEST(Log, WhatIsNoLogIsRefusedAndNamed) {
  TempDir dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path file;
    const char* says;
  };
  for (const Case& c : {Case{dir / "missing", "cannot be read"}, Case{fifo, "not a regular file (a FIFO)"},
                        Case{dir.path(), "not a regular file (a directory)"}}) {
    const Result run = runadata({"log", c.file.string()}, kUtf8);
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.file.string() + ": " + c.says, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace runadata_test
