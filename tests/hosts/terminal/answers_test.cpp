#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/answer_count.h"
#include "hosts/terminal/background_erase.h"
#include "hosts/terminal/image_detect.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/repeats.h"
#include "hosts/terminal/terminal_answers.h"
#include "pc/pc_keys.h"

namespace {

using platform::KeyEvent;
using platform::terminal::CellPixels;
using platform::terminal::ImageAnswers;
using platform::terminal::ImageOutput;
using platform::terminal::KeyDecoder;
using platform::terminal::TerminalAnswers;
using platform::terminal::kEscapeWait;
using platform::terminal::kSequenceWait;

// The host's input path: the decoder hands every sequence that is no key
// to the answers.
struct Input {
  TerminalAnswers answers;
  KeyDecoder decoder{[this](std::string_view s) { answers.take(s); }};
  std::vector<KeyEvent> keys;
  void read(std::string_view bytes, double at) { decoder.feed(bytes, at, keys); }
  void expire(double at) { decoder.expire(at, keys); }
  bool holding() const { return decoder.deadline().has_value(); }
};

// The keys that `bytes` make by themselves, read at once and then left
// alone for as long as anything waits.
std::vector<KeyEvent> keysOf(const std::string& bytes) {
  Input in;
  in.read(bytes, 0.0);
  in.expire(10.0);
  return in.keys;
}

std::string shown(const std::vector<KeyEvent>& keys) {
  std::string out;
  for (const KeyEvent& k : keys)
    out += k.extended() ? "[0," + std::to_string(k.scan) + "]" : "[" + std::to_string(k.ascii) + "]";
  return out;
}

// Keys as terminals send them, among them every form that begins like an
// answer: PgDn and Ctrl+PgDn (ESC [ 6), Alt+_ (ESC _, an APC's start), a
// lone Esc before a cursor key.
const std::vector<std::string> kKeys = {
    "a",          "\x1b[6~", "\x1b[6;5~", "\x1b_", "\x1bOP", "\x1b\x1b[B",
    "\xd0\xb6",   "\r",      "\x1b[A",    "\x1b[1;3D", "Z",    "\x1b[15;2~",
};

struct AnsweringTerminal {
  const char* name;
  std::vector<std::string> answers;  // in the order the terminal sends them
  ImageAnswers expected;
};

const std::vector<AnsweringTerminal> kTerminals = {
    {"sixel", {"\x1b[6;20;10t", "\x1b[0n", "\x1b[?62;4;6;22c"}, {true, true, false, {10, 20}, {}, 1, {}, {}, {}}},
    {"kitty",
     {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;17;8t", "\x1b[?0u", "\x1b[?69;0$y", "\x1b[0n", "\x1b[?62;c"},
     {true, false, true, {8, 17}, 0, 1, {}, 0, {}}},
    {"kitty error", {"\x1b_Gi=31;EINVAL:unsupported\x1b\\", "\x1b[?1;2c"}, {true, false, false, {}, {}, 0, {}, {}, {}}},
    {"kitty ended by BEL", {"\x1b_Gi=31;OK\x07", "\x1b[?65;1;4c"}, {true, true, true, {}, {}, 0, {}, {}, {}}},
    // A terminal that speaks the keyboard protocol with flags already set.
    {"keyboard flags 5", {"\x1b[?5u", "\x1b[0n", "\x1b[?62;c"}, {true, false, false, {}, 5, 1, {}, {}, {}}},
    // A class number of 4 is not the sixel attribute.
    {"class 4", {"\x1b[?4;6c"}, {true, false, false, {}, {}, 0, {}, {}, {}}},
    // Left and right margins, their mode reset (xterm), and set for good;
    // another mode's report says nothing of them.
    {"margins", {"\x1b[?69;2$y", "\x1b[0n", "\x1b[?64;1;2;6;9;15;18;21;22;28c"}, {true, false, false, {}, {}, 1, {}, 2, {}}},
    {"margins for good", {"\x1b[?69;3$y", "\x1b[?1;2c"}, {true, false, false, {}, {}, 0, {}, 3, {}}},
    {"another mode", {"\x1b[?2026;2$y", "\x1b[?1;2c"}, {true, false, false, {}, {}, 0, {}, {}, {}}},
    // What kind of terminal it is, where it says: GNU screen, tmux.
    {"screen", {"\x1b[0n", "\x1b[>83;40900;0c", "\x1b[?1;2c"}, {true, false, false, {}, {}, 1, {}, {}, 83}},
    {"tmux", {"\x1b[>84;0;0c", "\x1b[?1;2c"}, {true, false, false, {}, {}, 0, {}, {}, 84}},
    {"silent", {}, {false, false, false, {}, {}, 0, {}, {}, {}}},
};

// Keys and answers interleaved: a key, an answer, a key, ... and the keys
// alone in their order.
struct Stream {
  std::string bytes, keys;
};
Stream interleave(const AnsweringTerminal& t) {
  Stream s;
  std::size_t k = 0;
  for (const auto& answer : t.answers) {
    s.bytes += kKeys[k % kKeys.size()] + answer;
    s.keys += kKeys[k % kKeys.size()];
    ++k;
  }
  for (; k < kKeys.size(); ++k) {
    s.bytes += kKeys[k];
    s.keys += kKeys[k];
  }
  // The stream ends on a complete key, so nothing may stay held.
  s.bytes += "q";
  s.keys += "q";
  return s;
}

void expectAnswers(const ImageAnswers& got, const ImageAnswers& want, const std::string& where) {
  EXPECT_EQ(got.deviceAttributes, want.deviceAttributes) << where;
  EXPECT_EQ(got.sixel, want.sixel) << where;
  EXPECT_EQ(got.kitty, want.kitty) << where;
  EXPECT_EQ(got.cell, want.cell) << where;
  EXPECT_EQ(got.keyboardFlags, want.keyboardFlags) << where;
  EXPECT_EQ(got.statusReports, want.statusReports) << where;
  EXPECT_EQ(got.marginsMode, want.marginsMode) << where;
  EXPECT_EQ(got.terminalKind, want.terminalKind) << where;
}

TEST(TerminalAnswers, AnswersSplitAtEveryPositionNeverReachTheKeys) {
  for (const auto& t : kTerminals) {
    const Stream s = interleave(t);
    const std::string want = shown(keysOf(s.keys));
    // Every key and the q, but Alt+_, which the PC keyboard has no code for.
    ASSERT_EQ(keysOf(s.keys).size(), kKeys.size()) << t.name;
    for (std::size_t split = 0; split <= s.bytes.size(); ++split) {
      Input in;
      in.read(s.bytes.substr(0, split), 0.0);
      in.read(s.bytes.substr(split), 0.001);
      const std::string where = std::string(t.name) + " split at " + std::to_string(split);
      EXPECT_EQ(shown(in.keys), want) << where;
      EXPECT_FALSE(in.holding()) << where;
      expectAnswers(in.answers.answers(), t.expected, where);
      EXPECT_EQ(in.answers.settled(), t.expected.deviceAttributes) << where;
    }
  }
}

TEST(TerminalAnswers, ByteByByte) {
  for (const auto& t : kTerminals) {
    const Stream s = interleave(t);
    Input in;
    for (const char c : s.bytes) in.read(std::string_view(&c, 1), 0.0);
    EXPECT_EQ(shown(in.keys), shown(keysOf(s.keys))) << t.name;
    expectAnswers(in.answers.answers(), t.expected, t.name);
  }
}

TEST(TerminalAnswers, SettledOnlyOnceTheDeviceAttributesAnswerIsWhole) {
  Input in;
  in.read("\x1b_Gi=31;OK\x1b\\\x1b[?62;4", 0.0);
  EXPECT_TRUE(in.answers.answers().kitty);
  EXPECT_FALSE(in.answers.settled());
  in.read("c", 0.0);
  EXPECT_TRUE(in.keys.empty());
  EXPECT_TRUE(in.answers.settled());
  EXPECT_TRUE(in.answers.answers().sixel);
}

TEST(TerminalAnswers, APauseDecidesWhatMayBeAKeyAndWaitsForTheRestOfAnAnswer) {
  // What may still be a key is decided after the key wait; the head of an
  // answer waits longer, and the rest of it is taken out when it comes.
  struct Case {
    const char* held;
    const char* rest;                // nullptr: decided at the key wait
    std::vector<KeyEvent> keys = {};  // what it gives when decided
  };
  const Case cases[] = {
      {"\x1b", nullptr, {platform::charKey(27)}},
      {"\x1b[", nullptr, {platform::extendedKey(26)}},  // Alt+[
      {"\x1b[6", nullptr},
      {"\x1b[6;5", nullptr},
      {"\x1b_", nullptr},  // Alt+_, which the PC keyboard has no code for
      {"\x1b[6;20;", "10t"},
      {"\x1b[?", "62;4c"},
      {"\x1b[?62;4", "c"},
      {"\x1b_G", "i=31;OK\x1b\\"},
      {"\x1b_Gi=31;O", "K\x1b\\"},
      {"\x1b[0", nullptr},
      {"\x1b[?", "1u"},
  };
  for (const auto& c : cases) {
    const std::string where = std::string(c.held + 1);
    Input in;
    EXPECT_FALSE(in.decoder.deadline()) << where;
    in.read(c.held, 1.0);
    EXPECT_TRUE(in.keys.empty()) << where;
    ASSERT_TRUE(in.decoder.deadline()) << where;
    EXPECT_DOUBLE_EQ(*in.decoder.deadline(), 1.0 + (c.rest ? kSequenceWait : kEscapeWait)) << where;
    in.expire(1.0 + kEscapeWait / 2);
    EXPECT_TRUE(in.keys.empty()) << where;
    EXPECT_TRUE(in.holding()) << where;
    in.expire(1.0 + kEscapeWait);
    EXPECT_EQ(shown(in.keys), shown(c.keys)) << where;
    EXPECT_EQ(in.holding(), c.rest != nullptr) << where;
    in.keys.clear();
    in.read(c.rest ? c.rest : "x", 1.1);
    EXPECT_EQ(shown(in.keys), c.rest ? "" : "[120]") << where;
    EXPECT_FALSE(in.holding()) << where;
  }
}

TEST(TerminalAnswers, AnAnswerNeverFinishedIsDroppedNotTyped) {
  for (const char* head : {"\x1b[?62;4", "\x1b_Gi=31;OK", "\x1b[6;20;1"}) {
    Input in;
    in.read(std::string("a") + head, 5.0);
    EXPECT_EQ(shown(in.keys), "[97]") << head + 1;
    in.expire(5.0 + kSequenceWait - 0.01);
    EXPECT_TRUE(in.holding()) << head + 1;
    in.expire(5.0 + kSequenceWait);
    EXPECT_FALSE(in.holding()) << head + 1;
    EXPECT_EQ(shown(in.keys), "[97]") << head + 1;
    in.read("\x1b[Ab", 7.0);
    EXPECT_EQ(shown(in.keys), "[97][0,72][98]") << head + 1;
    EXPECT_FALSE(in.answers.settled()) << head + 1;
  }
}

TEST(TerminalAnswers, LateAnswersAreStillTakenOut) {
  Input in;
  const double sentAt = 10.0;
  EXPECT_TRUE(platform::terminal::awaitingAnswers(in.answers, sentAt, 10.0));
  EXPECT_TRUE(platform::terminal::awaitingAnswers(in.answers, sentAt, 10.0 + platform::terminal::kAnswerWait * 0.9));
  in.read("k", 10.05);
  EXPECT_FALSE(platform::terminal::awaitingAnswers(in.answers, sentAt, 10.0 + platform::terminal::kAnswerWait));
  // The host has gone on with block characters; the answers come now.
  in.read("a\x1b_Gi=31;OK\x1b\\b\x1b[6;16;8tc\x1b[?62;4cd", 10.3);
  EXPECT_EQ(shown(in.keys), "[107][97][98][99][100]");
  EXPECT_TRUE(in.answers.answers().kitty);
  EXPECT_TRUE(in.answers.answers().sixel);
}

TEST(TerminalAnswers, TheWaitEndsAsSoonAsTheAnswersAreIn) {
  Input in;
  in.read("\x1b[?62;22c", 10.001);
  EXPECT_FALSE(platform::terminal::awaitingAnswers(in.answers, 10.0, 10.001));
}

TEST(TerminalAnswers, AnOverlongReplyIsSwallowedWhole) {
  Input in;
  std::string reply = "\x1b[?62";
  for (int i = 0; i < 400; ++i) reply += ";1";
  reply += ";4c";
  in.read("<" + reply + ">", 0.0);
  EXPECT_EQ(shown(in.keys), "[60][62]");
  EXPECT_TRUE(in.answers.settled());
  const std::string apc = "\x1b_Gi=31;" + std::string(5000, 'E') + "\x1b\\";
  in.read("[" + apc + "]", 0.0);
  EXPECT_EQ(shown(in.keys), "[60][62][91][93]");
  EXPECT_FALSE(in.answers.answers().kitty);
}

// A cursor position report is read only when one was asked for, and only
// the first: one that comes unasked (or twice) says nothing of the size.
TEST(TerminalAnswers, ACursorReportIsReadOnlyWhenAsked) {
  Input unasked;
  unasked.read("\x1b[25;80R", 0.0);
  EXPECT_TRUE(unasked.answers.answers().cursors.empty());
  Input asked;
  asked.answers.expectCursorReport();
  asked.read("a\x1b[25;80R\x1b[30;100Rb", 0.0);
  EXPECT_EQ(shown(asked.keys), "[97][98]");
  ASSERT_EQ(asked.answers.answers().cursors.size(), 1u);
  EXPECT_EQ(asked.answers.answers().cursors[0].row, 25);
  EXPECT_EQ(asked.answers.answers().cursors[0].column, 80);
}

// Only a whole answer is read: the same bytes inside another sequence, or
// cut short, say nothing.
TEST(TerminalAnswers, OnlyWholeAnswersCount) {
  TerminalAnswers answers;
  for (const char* other : {"\x1b[0", "\x1b[1n", "\x1b[?62;4", "\x1b[6;20t", "\x1b[5;20;10t", "\x1b]11;rgb:0/0/0\x07",
                            "\x1bP1$r0m\x1b\\", "\x1b_Hi=31;OK\x1b\\"})
    EXPECT_FALSE(answers.take(other)) << other + 1;
  EXPECT_EQ(answers.answers().statusReports, 0);
  EXPECT_FALSE(answers.answers().cell.known());
  EXPECT_FALSE(answers.answers().kitty);
  EXPECT_FALSE(answers.settled());
}

TEST(TerminalAnswers, TheQueriesAskEverythingElseBeforeTheDeviceAttributes) {
  const std::string_view q = platform::terminal::kStartQueries;
  const auto kitty = q.find("\x1b_G");
  const auto size = q.find("\x1b[16t");
  const auto keyboard = q.find("\x1b[?u");
  const auto margins = q.find("\x1b[?69$p");
  const auto status = q.find("\x1b[5n");
  const auto kind = q.find("\x1b[>c");
  const auto attributes = q.find("\x1b[c");
  for (const auto at : {kitty, size, keyboard, margins, status, kind, attributes})
    ASSERT_NE(at, std::string_view::npos);
  for (const auto at : {kitty, size, keyboard, margins, status, kind}) EXPECT_LT(at, attributes);
  EXPECT_EQ(attributes + 3, q.size());
  EXPECT_NE(q.find("i=31"), std::string_view::npos);
  EXPECT_NE(q.find("a=q"), std::string_view::npos);
}

TEST(TerminalAnswers, AMultiplexerIsAskedEverythingButTheKittyQuery) {
  const std::string_view q = platform::terminal::kStartQueries;
  EXPECT_EQ(platform::terminal::startQueriesFor("xterm-256color", 256), q);
  EXPECT_EQ(platform::terminal::startQueriesFor("xterm-kitty", 256), q);
  for (const char* type : {"tmux", "tmux-256color", "screen", "screen.xterm-256color"}) {
    const std::string asked = platform::terminal::startQueriesFor(type, 8);
    EXPECT_EQ(asked.find("\x1b_G"), std::string::npos) << type;
    const auto kittyEnd = q.find("\x1b\\") + 2;
    EXPECT_EQ(asked, std::string(q.substr(0, q.find("\x1b_G"))) + std::string(q.substr(kittyEnd))) << type;
  }
}

// A console, or a terminal without colours, could answer none of the
// questions about images and kitty's keyboard protocol, and a console or a
// real VT might print them: it is asked for its status and its attributes
// alone. Any terminal of today, plain xterm's eight colours included, is
// asked everything.
TEST(TerminalAnswers, ATerminalIsAskedOnlyWhatItCouldAnswer) {
  const struct {
    const char* type;
    int colours;
    bool everything;
  } cases[] = {
      {"linux", 8, false},       {"linux-16color", 16, false}, {"ansi", 8, false},   {"pcansi", 8, false},
      {"cons25", 8, false},      {"vt100", -1, false},         {"vt220", -1, false}, {"xterm-mono", -1, false},
      {"xterm-r6", -1, false},   {"xterm", 8, true},           {"xterm-16color", 16, true},
      {"xterm-kitty", 256, true}, {"foot", 256, true},          {"st", 8, true},      {"rxvt-unicode", 88, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string asked = platform::terminal::startQueriesFor(c.type, c.colours);
    if (c.everything) {
      EXPECT_EQ(asked, platform::terminal::kStartQueries);
    } else {
      EXPECT_EQ(asked, "\x1b[5n\x1b[c");
    }
  }
}

// What a dying program counts of the answers it waits for: status reports
// and device attributes, whole, wherever the reads cut them, and nothing
// that only looks like them.
TEST(AnswerCount, CountsStatusReportsAndAttributesAcrossReads) {
  const struct {
    const char* what;
    std::vector<std::string> reads;
    int reports, attributes;
  } cases[] = {
      {"one of each", {"\x1b[0n\x1b[?62;4c"}, 1, 1},
      {"cut anywhere", {"\x1b", "[", "0", "n\x1b[?", "1;2", "c"}, 1, 1},
      {"among keys and other answers", {"ab\x1b[A\x1b[?1u\x1b[6;20;10t\x1b[0nq\x1b[0n"}, 2, 0},
      {"a query, and reports that are not all well", {"\x1b[5n\x1b[3n\x1b[0;1n\x1b[12;40R"}, 0, 0},
      {"attributes without the mark of an answer", {"\x1b[c\x1b[0c\x1b[>1;2c"}, 0, 0},
      {"an Esc that starts again", {"\x1b[\x1b[0n\x1b\x1b[?6c"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::terminal::AnswerCount count;
    for (const auto& read : c.reads) count.feed(read.data(), read.size());
    EXPECT_EQ(count.statusReports(), c.reports);
    EXPECT_EQ(count.attributes(), c.attributes);
  }
}

// Erases stand for blanks in colour wherever the terminal keeps its
// entry's word, and nowhere it has said it is GNU screen, whether or not
// the device attributes, which end the answers, have come yet. Each
// terminal's own answers, as they come.
TEST(BackgroundErase, TrustedUnlessTheTerminalSaysItIsScreen) {
  const struct {
    const char* terminal;
    std::string answers;
    bool inColour;
  } cases[] = {
      {"GNU screen", "\x1b[0n\x1b[>83;40900;0c\x1b[?1;2c", false},
      {"GNU screen, its attributes still to come", "\x1b[>83;40900;0c", false},
      {"tmux", "\x1b[0n\x1b[>84;0;0c\x1b[?1;2c", true},
      {"xterm", "\x1b[0n\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", true},
      {"libvterm", "\x1b[0n\x1b[>0;100;0c\x1b[?1;2c", true},
      {"a VT220, kind 1", "\x1b[>1;10;0c\x1b[?62;1;2;6;7;8;9c", true},
      {"no kind told (a console)", "\x1b[0n\x1b[?6c", true},
      {"nothing yet", "", true},
      {"no kind in the answer", "\x1b[>;1;0c\x1b[?1;2c", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    Input in;
    in.read(c.answers + "q", 0.0);
    in.expire(10.0);
    EXPECT_EQ(shown(in.keys), "[113]");
    EXPECT_EQ(platform::terminal::erasesInColour(in.answers.answers()), c.inColour);
  }
}

TEST(ImageOutput, ChosenFromTheAnswers) {
  struct Case {
    bool sixel, kitty;
    CellPixels cell;
    ImageOutput expected;
  };
  const Case cases[] = {
      {false, false, {10, 20}, ImageOutput::Blocks}, {true, false, {10, 20}, ImageOutput::Sixel},
      {true, false, {}, ImageOutput::Blocks},        {false, true, {}, ImageOutput::Kitty},
      {true, true, {10, 20}, ImageOutput::Kitty},
  };
  for (const auto& c : cases) {
    ImageAnswers a;
    a.deviceAttributes = true;
    a.sixel = c.sixel;
    a.kitty = c.kitty;
    EXPECT_EQ(platform::terminal::chooseImageOutput(a, c.cell), c.expected)
        << c.sixel << c.kitty << c.cell.width;
  }
}

TEST(CellPixels, FromTheWindowSize) {
  EXPECT_EQ(platform::terminal::cellFromWindow(80, 24, 800, 480), (CellPixels{10, 20}));
  EXPECT_EQ(platform::terminal::cellFromWindow(100, 30, 905, 510), (CellPixels{9, 17}));
  EXPECT_FALSE(platform::terminal::cellFromWindow(80, 24, 0, 0).known());
  EXPECT_FALSE(platform::terminal::cellFromWindow(0, 0, 800, 480).known());
}

}  // namespace

// What the repeat probe's three reports say, as terminals answer it: where
// the cursor stands after a box line and its repeat, after a letter and
// its repeat, and after a box line alone on the next row.
TEST(RepeatProbe, TheReportsTellWhichRunsTheTerminalRepeats) {
  using platform::terminal::Repeats;
  using platform::terminal::repeatsFrom;
  using Place = ImageAnswers::Place;
  const struct {
    const char* terminal;
    std::vector<Place> reports;
    std::optional<Repeats> says;
  } cases[] = {
      {"xterm, libvterm", {{2, 3}, {2, 5}, {3, 2}}, Repeats::All},
      {"tmux (ASCII alone)", {{2, 2}, {2, 4}, {3, 2}}, Repeats::Ascii},
      {"screen (nothing)", {{2, 2}, {2, 3}, {3, 2}}, Repeats::None},
      {"box line wide, repeated", {{2, 5}, {2, 7}, {3, 3}}, Repeats::Ascii},
      {"box line wide, not repeated", {{2, 3}, {2, 5}, {3, 3}}, Repeats::Ascii},
      {"too narrow to tell", {{2, 2}, {2, 2}, {3, 2}}, Repeats::None},
      {"reports from elsewhere", {{1, 3}, {1, 5}, {1, 2}}, Repeats::None},
      {"the last report missing", {{2, 3}, {2, 5}}, std::nullopt},
      {"no report", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    EXPECT_EQ(repeatsFrom(c.reports), c.says);
  }
}

// The probe's reports reach the answers, none of them as a key, between
// keys typed meanwhile; the probe goes first to every terminal of today
// (the device attributes still last) and to no console.
TEST(RepeatProbe, ItsReportsAreNoKeysAndOnlyTerminalsOfTodayGetIt) {
  namespace t = platform::terminal;
  Input in;
  for (int i = 0; i < t::kRepeatProbeReports; ++i) in.answers.expectCursorReport();
  in.read("a\x1b[2;3R\x1b[2;5Rb\x1b[3;2R\x1b[?62;22c", 0.0);
  in.expire(10.0);
  EXPECT_EQ(shown(in.keys), "[97][98]");
  EXPECT_EQ(t::repeatsFrom(in.answers.answers().cursors), t::Repeats::All);
  for (const char* type : {"xterm-256color", "tmux-256color", "putty", "alacritty"}) {
    const std::string asked = t::startQueriesFor(type, 256, t::kRepeatProbe);
    EXPECT_TRUE(asked.starts_with(t::kRepeatProbe)) << type;
    EXPECT_TRUE(asked.ends_with("\x1b[c")) << type;
  }
  for (const char* type : {"ansi", "linux"}) EXPECT_EQ(t::startQueriesFor(type, 8, t::kRepeatProbe), "\x1b[5n\x1b[c");
  // The probe itself never stands on the first row, where its reports
  // would read as Alt+F3 or Shift+F3.
  const std::string_view probe = t::kRepeatProbe;
  EXPECT_EQ(probe.find("\x1b[1;"), std::string_view::npos);
  EXPECT_EQ(probe.find("\x1b[H"), std::string_view::npos);
}
