// The key decoder as a table: bytes as terminals send them, keys as the
// PC's keyboard gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "hosts/terminal/key_decoder.h"
#include "pc/pc_keys.h"

namespace platform::terminal {
namespace {

KeyEvent ext(int scan) { return extendedKey(static_cast<std::uint8_t>(scan)); }
KeyEvent ch(int code) { return charKey(static_cast<std::uint8_t>(code)); }

// Decodes bytes that all arrived at once and were then left alone long
// enough for a lone Esc to count.
std::vector<KeyEvent> decodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.feed(bytes, 0.0, keys);
  decoder.expire(1.0, keys);
  return keys;
}

std::string show(const std::vector<KeyEvent>& keys) {
  std::string out;
  for (const KeyEvent& k : keys)
    out += k.extended() ? "[0," + std::to_string(k.scan) + "]" : "[" + std::to_string(k.ascii) + "]";
  return out;
}

struct Row {
  const char* what;
  std::string bytes;
  std::vector<KeyEvent> keys;
};

const std::vector<Row>& table() {
  static const std::vector<Row> rows = {
      // Cursor and editing keys, CSI and SS3, with the forms of xterm,
      // the Linux console, tmux, screen, rxvt and PuTTY.
      {"up, CSI", "\x1b[A", {ext(72)}},
      {"down, SS3 (application mode)", "\x1bOB", {ext(80)}},
      {"right", "\x1b[C", {ext(77)}},
      {"left, SS3", "\x1bOD", {ext(75)}},
      {"home, xterm", "\x1b[H", {ext(71)}},
      {"home, SS3", "\x1bOH", {ext(71)}},
      {"home, VT220 (linux, tmux, screen, PuTTY)", "\x1b[1~", {ext(71)}},
      {"home, rxvt", "\x1b[7~", {ext(71)}},
      {"end, xterm", "\x1b[F", {ext(79)}},
      {"end, SS3", "\x1bOF", {ext(79)}},
      {"end, VT220", "\x1b[4~", {ext(79)}},
      {"end, rxvt", "\x1b[8~", {ext(79)}},
      {"insert", "\x1b[2~", {ext(82)}},
      {"delete", "\x1b[3~", {ext(83)}},
      {"page up", "\x1b[5~", {ext(73)}},
      {"page down", "\x1b[6~", {ext(81)}},
      // Function keys.
      {"F1, SS3", "\x1bOP", {ext(59)}},
      {"F2, SS3", "\x1bOQ", {ext(60)}},
      {"F3, SS3", "\x1bOR", {ext(61)}},
      {"F4, SS3", "\x1bOS", {ext(62)}},
      {"F1, VT220 (PuTTY, rxvt)", "\x1b[11~", {ext(59)}},
      {"F4, VT220", "\x1b[14~", {ext(62)}},
      {"F1, Linux console", "\x1b[[A", {ext(59)}},
      {"F5, Linux console", "\x1b[[E", {ext(63)}},
      {"F5", "\x1b[15~", {ext(63)}},
      {"F6", "\x1b[17~", {ext(64)}},
      {"F9", "\x1b[20~", {ext(67)}},
      {"F10", "\x1b[21~", {ext(68)}},
      {"F11", "\x1b[23~", {ext(133)}},
      {"F12", "\x1b[24~", {ext(134)}},
      // Modifiers as xterm encodes them (1 + shift 1, alt 2, ctrl 4).
      {"shift+F1", "\x1b[1;2P", {ext(84)}},
      {"ctrl+F1", "\x1b[1;5P", {ext(94)}},
      {"alt+F1", "\x1b[1;3P", {ext(104)}},
      {"shift+F5", "\x1b[15;2~", {ext(88)}},
      {"ctrl+F10", "\x1b[21;5~", {ext(103)}},
      {"alt+F10", "\x1b[21;3~", {ext(113)}},
      {"shift+F12", "\x1b[24;2~", {ext(136)}},
      {"ctrl+F11", "\x1b[23;5~", {ext(137)}},
      {"alt+F12", "\x1b[24;3~", {ext(140)}},
      {"shift+F1, older SS3 form", "\x1bO2P", {ext(84)}},
      {"ctrl+F2, SS3 with parameters", "\x1bO1;5Q", {ext(95)}},
      {"shift+F3, Linux console and rxvt", "\x1b[25~", {ext(86)}},
      {"shift+F10, Linux console and rxvt", "\x1b[34~", {ext(93)}},
      {"ctrl+F1, rxvt", "\x1b[11^", {ext(94)}},
      {"ctrl+up", "\x1b[1;5A", {ext(141)}},
      {"ctrl+down", "\x1b[1;5B", {ext(145)}},
      {"ctrl+left", "\x1b[1;5D", {ext(115)}},
      {"ctrl+right", "\x1b[1;5C", {ext(116)}},
      {"ctrl+home", "\x1b[1;5H", {ext(119)}},
      {"ctrl+end", "\x1b[1;5F", {ext(117)}},
      {"ctrl+page up", "\x1b[5;5~", {ext(132)}},
      {"ctrl+page down", "\x1b[6;5~", {ext(118)}},
      {"alt+up", "\x1b[1;3A", {ext(152)}},
      {"alt+page down", "\x1b[6;3~", {ext(161)}},
      {"shift+up is up", "\x1b[1;2A", {ext(72)}},
      {"ctrl+up, rxvt", "\x1bOa", {ext(141)}},
      {"shift+down, rxvt", "\x1b[b", {ext(80)}},
      {"ctrl+home, rxvt", "\x1b[7^", {ext(119)}},
      {"shift+home, rxvt", "\x1b[7$", {ext(71)}},
      {"alt+up, rxvt and PuTTY (Esc before the key)", "\x1b\x1b[A", {ext(152)}},
      {"alt+F1, Esc before SS3", "\x1b\x1bOP", {ext(104)}},
      {"shift+tab", "\x1b[Z", {ext(15)}},
      // Alt with a character; Alt+1, Alt+9, Alt+0 are F1, F9, F10.
      {"alt+1 is F1", "\x1b" "1", {ext(59)}},
      {"alt+9 is F9", "\x1b" "9", {ext(67)}},
      {"alt+0 is F10", "\x1b" "0", {ext(68)}},
      {"alt+2", "\x1b" "2", {ext(121)}},
      {"alt+8", "\x1b" "8", {ext(127)}},
      {"alt+q", "\x1bq", {ext(16)}},
      {"alt+A (shifted)", "\x1b" "A", {ext(30)}},
      {"alt+m", "\x1bm", {ext(50)}},
      {"alt+x", "\x1bx", {ext(45)}},
      {"alt+minus", "\x1b-", {ext(130)}},
      {"alt+enter", "\x1b\r", {ext(28)}},
      {"alt+backspace", "\x1b\x7f", {ext(14)}},
      {"alt+й is alt on the Q key", "\x1b\xd0\xb9", {ext(16)}},
      {"alt+Я is alt on the Z key", "\x1b\xd0\xaf", {ext(44)}},
      {"alt with a key the PC has no code for", "\x1b!", {}},
      // Keys that are characters.
      {"enter", "\r", {ch(13)}},
      {"ctrl+enter", "\n", {ch(10)}},
      {"tab", "\t", {ch(9)}},
      {"backspace as DEL", "\x7f", {ch(8)}},
      {"backspace as BS", "\x08", {ch(8)}},
      {"ctrl+a", "\x01", {ch(1)}},
      {"ctrl+z", "\x1a", {ch(26)}},
      {"ctrl+space", std::string(1, '\0'), {ext(3)}},
      {"letters", "aZ5", {ch('a'), ch('Z'), ch('5')}},
      {"space", " ", {ch(32)}},
      // Typed characters arrive in CP866.
      {"Cyrillic a", "\xd0\xb0", {ch(160)}},
      {"Cyrillic Ж", "\xd0\x96", {ch(134)}},
      {"Cyrillic ё", "\xd1\x91", {ch(241)}},
      {"Cyrillic Ы is 155", "\xd0\xab", {ch(155)}},
      {"Cyrillic ы (code 235)", "\xd1\x8b", {ch(235)}},
      {"Cyrillic у is 227, the code F9 is given", "\xd1\x83", {ch(227)}},
      {"Cyrillic ў is 247, the code F10 is given", "\xd1\x9e", {ch(247)}},
      {"Ukrainian ґ is not in CP866", "\xd2\x91", {}},
      {"a box glyph typed is its code", "\xe2\x95\x94", {ch(201)}},
      {"the euro sign is dropped", "\xe2\x82\xac", {}},
      {"an emoji is dropped", "\xf0\x9f\x98\x80", {}},
      {"an arrow glyph is not a control code", "\xe2\x86\x91", {}},
      {"a malformed byte is dropped", "\xff" "a", {ch('a')}},
      // Other modifier forms.
      {"CSI u: ctrl+a", "\x1b[97;5u", {ch(1)}},
      {"CSI u: alt+x", "\x1b[120;3u", {ext(45)}},
      {"CSI u: escape", "\x1b[27u", {ch(27)}},
      {"modifyOtherKeys: ctrl+b", "\x1b[27;5;98~", {ch(2)}},
      // kitty's keyboard protocol once Esc is told apart: Esc, Enter, Tab,
      // Backspace with modifiers, the F-keys, keys with the lock keys'
      // bits and kitty's Meta, the keypad's own numbers.
      {"kitty: esc with num lock on", "\x1b[27;129u", {ch(27)}},
      {"kitty: shift+esc", "\x1b[27;2u", {ch(27)}},
      {"kitty: alt+esc", "\x1b[27;3u", {ext(1)}},
      {"kitty: shift+enter", "\x1b[13;2u", {ch(13)}},
      {"kitty: ctrl+enter", "\x1b[13;5u", {ch(10)}},
      {"kitty: alt+enter", "\x1b[13;3u", {ext(28)}},
      {"kitty: shift+tab", "\x1b[9;2u", {ext(15)}},
      {"kitty: alt+tab", "\x1b[9;3u", {ext(165)}},
      {"kitty: ctrl+backspace", "\x1b[127;5u", {ch(127)}},
      {"kitty: alt+backspace", "\x1b[127;3u", {ext(14)}},
      {"kitty: F1", "\x1b[P", {ext(59)}},
      {"kitty: F2", "\x1b[Q", {ext(60)}},
      {"kitty: F3", "\x1b[13~", {ext(61)}},
      {"kitty: F3, the older form", "\x1b[R", {ext(61)}},
      {"kitty: F4", "\x1b[S", {ext(62)}},
      {"kitty: ctrl+F1", "\x1b[1;5P", {ext(94)}},
      {"kitty: shift+F3", "\x1b[13;2~", {ext(86)}},
      {"kitty: F10 with caps lock on", "\x1b[21;65~", {ext(68)}},
      {"kitty: alt+F10", "\x1b[21;3~", {ext(113)}},
      {"kitty: down with num lock on", "\x1b[1;129B", {ext(80)}},
      {"kitty: alt+1 is F1", "\x1b[49;3u", {ext(59)}},
      {"kitty: alt+0 is F10", "\x1b[48;3u", {ext(68)}},
      {"kitty: ctrl+a with caps lock on", "\x1b[97;69u", {ch(1)}},
      {"kitty: meta+a is alt+a", "\x1b[97;33u", {ext(30)}},
      {"xterm: meta+up is alt+up", "\x1b[1;9A", {ext(152)}},
      {"kitty: alt+ф is alt on the A key", "\x1b[1092;3u", {ext(30)}},
      {"kitty: ctrl+[ is esc", "\x1b[91;5u", {ch(27)}},
      {"kitty: keypad 1", "\x1b[57400u", {ch('1')}},
      {"kitty: keypad 0 with num lock on", "\x1b[57399;129u", {ch('0')}},
      {"kitty: keypad enter", "\x1b[57414u", {ch(13)}},
      {"kitty: keypad plus", "\x1b[57413u", {ch('+')}},
      {"kitty: keypad separator", "\x1b[57416u", {ch(',')}},
      {"kitty: keypad up, num lock off", "\x1b[57419u", {ext(72)}},
      {"kitty: keypad page down", "\x1b[57422u", {ext(81)}},
      {"kitty: keypad delete", "\x1b[57426u", {ext(83)}},
      {"kitty: ctrl+keypad home", "\x1b[57423;5u", {ext(119)}},
      {"kitty: keypad begin means nothing", "\x1b[57427~\x1b[E", {}},
      {"kitty: F13 means nothing", "\x1b[57376u", {}},
      {"kitty: a media key means nothing", "\x1b[57428u", {}},
      {"kitty: a lone shift means nothing", "\x1b[57441;2u", {}},
      // Lone Esc, and sequences that mean no key.
      {"lone esc", "\x1b", {ch(27)}},
      {"two escapes", "\x1b\x1b", {ch(27), ch(27)}},
      {"esc then a sequence", "\x1b\x1b[B" "\x1b", {ext(160), ch(27)}},
      {"a run of keys", "\x1b[A\x1b[B\r", {ext(72), ext(80), ch(13)}},
      {"focus report", "\x1b[I", {}},
      {"an unknown tilde key", "\x1b[99~", {}},
      {"a private report", "\x1b[?1;2c", {}},
      {"a sequence cut by a control byte", "\x1b[1\r", {ch(13)}},
      {"keypad enter in application mode", "\x1bOM", {ch(13)}},
      {"keypad digit in application mode", "\x1bOq", {ch('1')}},
      // Reports and strings a terminal may send unasked go whole, none of
      // their bytes typed; the keys after them are keys.
      {"a cursor position report is no F3", "\x1b[12;40R" "a", {ch('a')}},
      {"shift+F3 in xterm's form stays a key", "\x1b[1;2R", {ext(86)}},
      {"an X10 mouse report and its three bytes", "\x1b[M !!" "a", {ch('a')}},
      {"an X10 mouse report of high bytes", "\x1b[M\xe0\xff\xc8" "a", {ch('a')}},
      {"an X10 mouse report cut by a control byte", "\x1b[M !\r", {ch(13)}},
      {"an SGR mouse report", "\x1b[<0;10;5M" "a", {ch('a')}},
      {"a status report", "\x1b[0n", {}},
      {"a mode report with an intermediate byte", "\x1b[1;2$y" "a", {ch('a')}},
      {"a sequence with an intermediate byte", "\x1b[0 q", {}},
      {"three parameters on a letter", "\x1b[1;5;9A", {}},
      {"an OSC reply ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\" "a", {ch('a')}},
      {"an OSC reply ended by BEL", "\x1b]0;a title \xd0\x96\x07" "a", {ch('a')}},
      {"a DCS reply", "\x1bP1$r0m\x1b\\" "a", {ch('a')}},
      {"an APC string", "\x1b_x;y\x1b\\" "a", {ch('a')}},
      {"a PM string", "\x1b^pm\x1b\\", {}},
      {"an SOS string", "\x1bXsos\x1b\\", {}},
      {"a string broken off by Esc, which begins a key", "\x1b]abc\x1b[A", {ext(72)}},
      {"a string broken off by a control byte, which is a key", "\x1b]abc\r", {ch(13)}},
      {"alt+] by itself", "\x1b]", {ext(27)}},
      {"alt+[ before a control byte", "\x1b[\r", {ext(26), ch(13)}},
      {"alt+P before Esc", "\x1bP\x1b", {ext(25), ch(27)}},
      // Esc before a terminal's answer is the Esc key, not Alt with it.
      {"esc before a status report", "\x1b\x1b[0n", {ch(27)}},
      {"esc before the device attributes", "\x1b\x1b[?62;4c", {ch(27)}},
      {"esc before a cursor report", "\x1b\x1b[25;80R", {ch(27)}},
  };
  return rows;
}

TEST(KeyDecoder, EveryFormOfTheKeyTable) {
  for (const Row& row : table()) EXPECT_EQ(show(decodeAll(row.bytes)), show(row.keys)) << row.what;
}

// Under kitty's keyboard protocol 8 is Super, which the PC keyboard does
// not have: the key comes as without it. Its Meta (32) is Alt.
TEST(KeyDecoder, KittysSuperBitIsNoAlt) {
  const Row rows[] = {
      {"super+a", "\x1b[97;9u", {ch('a')}},
      {"super+1 is 1, not F1", "\x1b[49;9u", {ch('1')}},
      {"super+down", "\x1b[1;9B", {ext(80)}},
      {"super+F10", "\x1b[21;9~", {ext(68)}},
      {"super+esc", "\x1b[27;9u", {ch(27)}},
      {"super+ctrl+a", "\x1b[97;13u", {ch(1)}},
      {"super+alt+x", "\x1b[120;11u", {ext(45)}},
      {"alt+x", "\x1b[120;3u", {ext(45)}},
      {"meta+x", "\x1b[120;33u", {ext(45)}},
      {"hyper+x", "\x1b[120;17u", {ch('x')}},
      {"ctrl+up", "\x1b[1;5A", {ext(141)}},
  };
  for (const Row& row : rows) {
    KeyDecoder decoder;
    decoder.useModifiers(ModifierBits::Kitty);
    std::vector<KeyEvent> keys;
    decoder.feed(row.bytes, 0.0, keys);
    decoder.expire(1.0, keys);
    EXPECT_EQ(show(keys), show(row.keys)) << row.what;
  }
}

// Sequences of any length are cut where they end: the 10,000 digits of a
// parameter, or semicolons, or a string's body, never reach the keys, how
// ever the reads cut them, and what is handed on as no key stays short.
TEST(KeyDecoder, AnOverlongSequenceGoesWholeHoweverItArrives) {
  const std::string digits(10000, '7'), semicolons(10000, ';');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"10,000 digits", "\x1b[" + digits + "u"},
      {"10,000 semicolons", "\x1b[" + semicolons + "u"},
      {"digits in SS3", "\x1bO" + digits + "P"},
      {"an OSC of 10,000 bytes", "\x1b]" + digits + "\x1b\\"},
      {"a private report of 10,000 bytes", "\x1b[?" + semicolons + "c"},
  };
  for (const auto& c : cases) {
    for (const std::size_t read : {std::size_t{1}, std::size_t{7}, std::size_t{512}, c.bytes.size()}) {
      std::vector<std::string> handed;
      KeyDecoder decoder([&](std::string_view s) { handed.emplace_back(s); });
      std::vector<KeyEvent> keys;
      const std::string all = "a" + c.bytes + "b";
      for (std::size_t at = 0; at < all.size(); at += read) decoder.feed(all.substr(at, read), 0.0, keys);
      EXPECT_EQ(show(keys), show({ch('a'), ch('b')})) << c.what << ", reads of " << read;
      EXPECT_FALSE(decoder.deadline()) << c.what << ", reads of " << read;
      ASSERT_EQ(handed.size(), 1u) << c.what << ", reads of " << read;
      EXPECT_LE(handed[0].size(), 140u) << c.what;
      EXPECT_EQ(handed[0].substr(0, 3), c.bytes.substr(0, 3)) << c.what;
      EXPECT_EQ(handed[0].back(), c.bytes.back()) << c.what;
    }
  }
}

// rxvt ends Shift with a key by '$', which a report uses as an
// intermediate byte before its final one: what follows tells them apart.
TEST(KeyDecoder, RxvtsShiftFormIsToldFromAReportByWhatFollows) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.feed("\x1b[2$", 0.0, keys);
  EXPECT_TRUE(keys.empty());
  decoder.expire(kEscapeWait, keys);
  decoder.feed("y", 0.5, keys);
  decoder.feed("\x1b[2$y\x1b[3$\x1b[A", 1.0, keys);
  EXPECT_EQ(show(keys), show({ext(82), ch('y'), ext(83), ext(72)}));
}

// Esc pressed, then a terminal's answer comes before the Esc's wait is
// over, then a key: the answer shows the Esc stood alone, and the key is
// a key of its own, not Alt with it, however the answer's bytes arrive.
TEST(KeyDecoder, AnAnswerDuringAnEscsWaitLeavesTheEscAlone) {
  struct Read {
    double at;
    std::string bytes;
  };
  const struct {
    const char* what;
    std::vector<Read> reads;
  } cases[] = {
      {"answer 26 ms after the Esc, Up 50 ms after it",
       {{0.005, "\x1b"}, {0.031, "\x1b[0n"}, {0.055, "\x1b[A"}}},
      {"answer and Up within the Esc's wait",
       {{0.0, "\x1b"}, {kEscapeWait * 0.3, "\x1b[0n"}, {kEscapeWait * 0.6, "\x1b[A"}}},
      {"the answer a byte at a time across the Esc's deadline",
       {{0.0, "\x1b"},
        {kEscapeWait - 0.0002, "\x1b"},
        {kEscapeWait - 0.0001, "["},
        {kEscapeWait, "0"},
        {kEscapeWait + 0.0001, "n"},
        {kEscapeWait + 0.01, "\x1b[A"}}},
      {"the device attributes in two reads",
       {{0.0, "\x1b"}, {kEscapeWait * 0.5, "\x1b[?6"}, {kEscapeWait * 1.5, "2;4c"}, {0.1, "\x1b[A"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> handed;
    KeyDecoder decoder([&](std::string_view s) { handed.emplace_back(s); });
    std::vector<KeyEvent> keys;
    for (const Read& r : c.reads) {
      // The host wakes at every deadline before the next read.
      while (decoder.deadline() && *decoder.deadline() <= r.at) decoder.expire(*decoder.deadline(), keys);
      decoder.feed(r.bytes, r.at, keys);
    }
    decoder.expire(10, keys);
    EXPECT_EQ(show(keys), show({ch(27), ext(72)})) << c.what;
    ASSERT_EQ(handed.size(), 1u) << c.what;
    EXPECT_TRUE(handed[0] == "\x1b[0n" || handed[0] == "\x1b[?62;4c") << c.what;
  }
}

// A host that wakes late decides first what was due before the bytes it
// reads came: an Esc whose wait was over is the Esc key.
TEST(KeyDecoder, BytesReadLateAreNoPartOfAnEscWhoseWaitIsOver) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.feed("\x1b", 0.0, keys);
  decoder.feed("[A", kEscapeWait * 3, keys);
  EXPECT_EQ(show(keys), show({ch(27), ch('['), ch('A')}));
}

TEST(KeyDecoder, ALoneEscWaitsOnlyBriefly) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.feed("\x1b", 10.0, keys);
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(decoder.deadline());
  EXPECT_GT(*decoder.deadline(), 10.0);
  EXPECT_LE(*decoder.deadline(), 10.012);
  decoder.expire(10.0 + kEscapeWait / 2, keys);
  EXPECT_TRUE(keys.empty());
  decoder.expire(10.0 + kEscapeWait, keys);
  EXPECT_EQ(show(keys), show({ch(27)}));
  EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  const struct {
    std::vector<std::string> parts;
    std::vector<KeyEvent> keys;
  } cases[] = {
      {{"\x1b", "[B"}, {ext(80)}},
      {{"\x1b[", "1;5", "A"}, {ext(141)}},
      {{"\x1bO", "P"}, {ext(59)}},
      {{"\xd0", "\x96"}, {ch(134)}},
      {{"\x1b", "1"}, {ext(59)}},
      {{"a\x1b", "[A"}, {ch('a'), ext(72)}},
      // modifyOtherKeys (three parameters, a sub-parameter on the first)
      // with Esc before it: Alt with the key, however it is cut.
      {{"\x1b\x1b[27:1;5;", "108~"}, {ext(38)}},
      // ... and with a byte in the first parameter that is no digit.
      {{"\x1b\x1b[27=:;5;", "108~"}, {ext(38)}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    double t = 0;
    for (const auto& part : c.parts) {
      decoder.feed(part, t, keys);
      t += kEscapeWait / 4;
      decoder.expire(t, keys);
    }
    EXPECT_EQ(show(keys), show(c.keys)) << c.parts.size();
    EXPECT_FALSE(decoder.deadline());
  }
}

TEST(KeyDecoder, AnUnfinishedSequenceIsDecidedAtItsDeadline) {
  const struct {
    std::string bytes;
    std::vector<KeyEvent> keys;
  } cases[] = {
      {"\x1b[", {ext(26)}},  // Alt+[
      {"\x1bO", {ext(24)}},  // Alt+O
      {"\x1b[1;5", {}},      // cut short: no key
      {"\xd0", {}},          // half a character
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.feed(c.bytes, 0, keys);
    EXPECT_TRUE(keys.empty());
    decoder.expire(kEscapeWait, keys);
    EXPECT_EQ(show(keys), show(c.keys));
  }
}

TEST(KeyDecoder, AnyBytesGiveSomeKeysAndLeaveNothingBehind) {
  // Every pair of bytes, and every byte before a few sequence starts: the
  // decoder ends without bytes held back once the deadline has passed.
  for (int a = 0; a < 256; ++a) {
    for (const std::string& tail : {std::string("\x1b"), std::string("\x1b["), std::string("\xd0"), std::string("x")}) {
      KeyDecoder decoder;
      std::vector<KeyEvent> keys;
      decoder.feed(std::string(1, static_cast<char>(a)) + tail, 0, keys);
      decoder.expire(1, keys);
      EXPECT_FALSE(decoder.deadline()) << a;
      EXPECT_LE(keys.size(), 3u) << a;
    }
  }
}

}  // namespace
}  // namespace platform::terminal
