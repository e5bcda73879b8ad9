// A lecture file is text from outside. Whatever bytes it holds, the host
// shows them as the PC's glyphs and never passes one on as a code that
// would drive the terminal: the byte stream holds no control byte and no
// command string of the file's, only the host's own sequences.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "harness.h"
#include "tests/support/pc_screen.h"
#include "pc/cp866.h"

namespace e2e {
namespace {

// The first byte of `out` that is no part of text or of the host's own
// kind of sequences (CSI sequences, character set choices, the short
// ESC commands), described; nothing when there is none. Text is UTF-8
// without C1 controls; the only plain controls are CR, LF and BS, which
// curses uses to move the cursor.
std::optional<std::string> strayByte(std::string_view out) {
  auto at = [&](std::size_t i, const std::string& what) {
    return "at byte " + std::to_string(i) + " of " + std::to_string(out.size()) + ": " + what;
  };
  std::size_t i = 0;
  while (i < out.size()) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1b) {
      if (i + 1 >= out.size()) return at(i, "a lone ESC at the end");
      const auto next = static_cast<unsigned char>(out[i + 1]);
      if (next == '[') {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] >= 0x30 && out[j] <= 0x3f) ++j;
        while (j < out.size() && out[j] >= 0x20 && out[j] <= 0x2f) ++j;
        if (j >= out.size() || out[j] < 0x40 || out[j] > 0x7e) return at(i, "a broken CSI sequence");
        i = j + 1;
      } else if (next == ']' || next == 'P' || next == '_' || next == '^' || next == 'X') {
        return at(i, std::string("a command string ESC ") + static_cast<char>(next));
      } else if (next == 'c') {
        return at(i, "a terminal reset");
      } else if (next >= 0x20 && next <= 0x2f) {
        if (i + 2 >= out.size() || out[i + 2] < 0x30 || out[i + 2] > 0x7e) return at(i, "a broken ESC sequence");
        i += 3;
      } else if (next >= 0x30 && next <= 0x7e) {
        i += 2;
      } else {
        return at(i, "ESC followed by byte " + std::to_string(next));
      }
      continue;
    }
    if (byte == '\r' || byte == '\n' || byte == '\b') {
      ++i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7f) return at(i, "control byte " + std::to_string(byte));
    std::size_t pos = i;
    const auto cp = platform::cp866::decodeUtf8(out, pos);
    if (!cp || pos == i) return at(i, "a byte that is not UTF-8: " + std::to_string(byte));
    if (*cp >= 0x80 && *cp <= 0x9f) return at(i, "a C1 control in UTF-8");
    i = pos;
  }
  return std::nullopt;
}

TEST(ControlBytes, TheStrayByteCheckFindsWhatWouldDriveATerminal) {
  // The check itself, on streams a file's bytes passed on raw would make.
  const struct {
    const char* what;
    std::string bytes;
    bool stray;
  } kCases[] = {
      {"the host's kind of output", "\x1b[1;1H\x1b[38;5;21mA\xd0\x96\x1b(B\x1b[m\r\n\b\x1b" "7", false},
      {"a bell", "ab\x07", true},
      {"a title", "\x1b]0;X\x07", true},
      {"a device control string", "\x1bPq#0\x1b\\", true},
      {"a reset", "\x1b" "c", true},
      {"shift out", "\x0e", true},
      {"a raw CSI byte", "\x9b" "2J", true},
      {"a C1 control in UTF-8", "\xc2\x9b" "2J", true},
      {"delete", "\x7f", true},
      {"a tab", "\t", true},
  };
  for (const auto& c : kCases) EXPECT_EQ(strayByte(c.bytes).has_value(), c.stray) << c.what;
}

TEST(ControlBytes, EveryByteOfALectureLineShowsAsItsGlyphAndNoneDrivesTheTerminal) {
  // A title, a reset, a screen clear, a cursor move and a device control
  // string, as line 6.
  const std::string commands = "\x1b]0;owned\x07\x1b" "c\x1b[2J\x1b[5;5H\x1bP0q\x1b\\";
  TerminalOptions options;
  options.keepOutput = true;
  Terminal t(options);
  // Lines 2 to 5 of the first topic (lecture records 2..5) carry the 256
  // byte values, 64 to a line, ESC sequences of every kind among them.
  {
    std::fstream lecture(t.directory() / "runalect.dat", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(lecture);
    for (int line = 0; line < 4; ++line) {
      std::string bytes;
      for (int b = 0; b < 64; ++b) bytes += static_cast<char>(line * 64 + b);
      lecture.seekp(71 * (line + 1));
      lecture.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    lecture.seekp(71 * 5);
    lecture.write(commands.data(), static_cast<std::streamsize>(commands.size()));
  }
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const std::size_t from = t.output().size();
  const int bells = t.bells();
  t.send("\r");
  ASSERT_TRUE(t.waitForText(U"-печать")) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();

  // The screen: each byte as the PC's glyph for it, in order, on the
  // window's rows 2 to 5, all at the same column.
  std::optional<int> column;
  for (int line = 0; line < 4; ++line) {
    std::u32string glyphs;
    for (int b = 0; b < 64; ++b) glyphs += runatest::kPcScreen.glyph(line * 64 + b);
    const auto at = t.find(glyphs);
    ASSERT_TRUE(at) << "line " << line + 2 << "\n" << t.dump();
    EXPECT_EQ(at->first, 3 + line);
    if (!column) column = at->second;
    EXPECT_EQ(at->second, *column);
  }
  std::u32string commandGlyphs;
  for (const char ch : commands) commandGlyphs += runatest::kPcScreen.glyph(static_cast<std::uint8_t>(ch));
  EXPECT_TRUE(t.contains(commandGlyphs)) << t.dump();
  EXPECT_EQ(t.bells(), bells);
  EXPECT_TRUE(t.alternateScreen());
  EXPECT_TRUE(t.contains(U"-движение по тексту"));

  // The bytes: nothing but text and the host's own sequences.
  const std::string_view sent = std::string_view(t.output()).substr(from);
  ASSERT_GT(sent.size(), 1000u);
  const auto stray = strayByte(sent);
  EXPECT_FALSE(stray) << *stray;
}

}  // namespace
}  // namespace e2e
