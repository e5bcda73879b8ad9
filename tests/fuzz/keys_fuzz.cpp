// Any bytes from the terminal, cut into reads at any points and spread over
// time, through the key decoder with the terminal's answers read from what
// it finds to be no key (and through the decoder alone). Whatever arrives:
// - every key that comes out is one the PC keyboard can give;
// - a printable ASCII byte that stands clear of every escape sequence
//   comes out as that character, at once and in its place;
// - bytes whose deadline has passed are decided, so nothing stays held;
// - with no time passing between reads, where the reads are cut changes
//   nothing;
// - known keys, answers and typed characters in any order and any cuts
//   give exactly their keys.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"
#include "hosts/terminal/terminal_answers.h"
#include "hosts/terminal/key_decoder.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using platform::KeyEvent;
using platform::terminal::TerminalAnswers;
using platform::terminal::Decoded;
using platform::terminal::KeyDecoder;
using platform::terminal::decodeKey;
using platform::terminal::kEscapeWait;
using platform::terminal::kSequenceWait;

// One read from the terminal: its bytes and when they came.
struct Read {
  std::string bytes;
  double at = 0;
};

// The input is a run of reads, each a control byte and up to 31 bytes: the
// low five bits of the control byte give the read's length, the high three
// the time since the read before it. The times lie on both sides of the
// two waits (an Esc's, the rest of an answer's 1 s).
std::vector<Read> readsOf(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<double, 8> kGaps = {
      0, 0.001, 0.02, kEscapeWait - 0.001, kEscapeWait, kEscapeWait + 0.001, 0.5, 1.2};
  std::vector<Read> reads;
  double t = 0;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t control = data[i++];
    const std::size_t length = std::min<std::size_t>(control & 0x1f, size - i);
    t += kGaps[control >> 5];
    reads.push_back({std::string(reinterpret_cast<const char*>(data) + i, length), t});
    i += length;
  }
  return reads;
}

// The extended keys of the PC keyboard (an ASCII code of 0 and a scan
// code), as the BIOS of an enhanced keyboard reports them: Alt+Esc,
// Ctrl+2, Alt+Backspace, Shift+Tab, Alt with a letter or punctuation key,
// Alt+Enter, Alt+keypad *, F1..F10, the cursor block and keypad, F1..F10
// with Shift, Ctrl and Alt, Ctrl+PrtSc, the Ctrl cursor keys, Alt with the
// digit row, F11 and F12 with their shifts, and the Ctrl and Alt forms of
// the grey keys up to Alt+keypad Enter.
bool pcExtendedScan(std::uint8_t scan) {
  return scan == 1 || scan == 3 || scan == 14 || scan == 15 || (scan >= 16 && scan <= 28) ||
         (scan >= 30 && scan <= 41) || (scan >= 43 && scan <= 53) || scan == 55 || (scan >= 59 && scan <= 68) ||
         (scan >= 71 && scan <= 83) || (scan >= 84 && scan <= 166);
}

bool pcKey(KeyEvent k) { return k.ascii != 0 ? k.scan == 0 : pcExtendedScan(k.scan); }

std::string keysShown(const std::vector<KeyEvent>& keys) {
  std::string out;
  for (const KeyEvent& k : keys) {
    out += k.ascii != 0 ? std::to_string(k.ascii) : "0:" + std::to_string(k.scan);
    out += ' ';
  }
  return out;
}

std::string readsShown(const std::vector<Read>& reads) {
  std::string out;
  for (const Read& r : reads) out += "[" + std::to_string(r.at) + " \"" + fuzzcheck::shown(r.bytes) + "\"] ";
  return out;
}

// Which bytes stand clear of every escape sequence: printable ASCII that
// arrived long enough after the last Esc before it that whatever that Esc
// began is over, whether it was a key, a cut-short sequence or the head of
// an answer (1 s at most, counted from the byte after the Esc at the
// latest, and an Esc's wait on top). Bytes closer to an Esc are not
// judged here; the comparison of cuts checks them.
constexpr double kClear = kSequenceWait + kEscapeWait + 0.05;

std::vector<std::vector<bool>> clearBytes(const std::vector<Read>& reads) {
  std::vector<std::vector<bool>> clear;
  std::optional<double> lastEsc;
  bool escPending = false;  // an Esc whose next byte has not come yet
  for (const Read& r : reads) {
    std::vector<bool> marks(r.bytes.size(), false);
    for (std::size_t i = 0; i < r.bytes.size(); ++i) {
      const auto u = static_cast<unsigned char>(r.bytes[i]);
      if (escPending) {
        lastEsc = r.at;
        escPending = false;
      }
      if (u == 0x1b) {
        lastEsc = r.at;
        escPending = true;
        continue;
      }
      marks[i] = u >= 0x20 && u <= 0x7e && (!lastEsc || *lastEsc <= r.at - kClear);
    }
    clear.push_back(std::move(marks));
  }
  return clear;
}

// The input path of the terminal host: bytes go into the key decoder, and
// with `answered` what it finds to be no key goes on to the answers; the
// host wakes at every deadline the decoder sets, and after every read.
class Pipeline {
 public:
  explicit Pipeline(bool answered)
      : decoder_(answered ? KeyDecoder::Sequences([this](std::string_view s) { answers_.take(s); })
                          : KeyDecoder::Sequences()) {}

  // Wakes at each deadline up to `until`, in order.
  void service(double until) {
    for (int guard = 0;; ++guard) {
      FUZZ_CHECK(guard < 64, "the deadlines never settle");
      const auto due = decoder_.deadline();
      if (!due || *due > until) return;
      decoder_.expire(*due, keys);
      const auto next = decoder_.deadline();
      FUZZ_CHECK(!next || *next > *due, "bytes are still held after their deadline");
    }
  }

  void read(std::string_view bytes, double at) {
    decoder_.feed(bytes, at, keys);
    decoder_.expire(at, keys);
  }

  bool holding() const { return decoder_.deadline().has_value(); }

  std::vector<KeyEvent> keys;

 private:
  TerminalAnswers answers_;
  KeyDecoder decoder_;
};

void checkKeys(const std::vector<KeyEvent>& keys, const std::vector<Read>& reads) {
  for (const KeyEvent& k : keys)
    FUZZ_CHECK(pcKey(k), "key " + keysShown({k}) + "is no PC key; reads " + readsShown(reads));
}

// The reads as they came, each clear byte read by itself to see that it
// comes out as its own key at once.
void timed(const std::vector<Read>& reads, bool answered) {
  const auto clear = clearBytes(reads);
  Pipeline p(answered);
  for (std::size_t r = 0; r < reads.size(); ++r) {
    const Read& read = reads[r];
    p.service(read.at);
    std::size_t start = 0;
    for (std::size_t i = 0; i < read.bytes.size(); ++i) {
      if (!clear[r][i]) continue;
      if (i > start) p.read(std::string_view(read.bytes).substr(start, i - start), read.at);
      const std::size_t before = p.keys.size();
      p.read(std::string_view(read.bytes).substr(i, 1), read.at);
      const KeyEvent want = platform::charKey(static_cast<std::uint8_t>(read.bytes[i]));
      FUZZ_CHECK(p.keys.size() == before + 1 && p.keys.back() == want,
                 std::string(answered ? "answers read" : "decoder alone") + ": byte " + std::to_string(i) + " of read " +
                     std::to_string(r) + " gave keys " +
                     keysShown(std::vector<KeyEvent>(p.keys.begin() + static_cast<long>(before), p.keys.end())) +
                     "; reads " + readsShown(reads));
      start = i + 1;
    }
    if (start < read.bytes.size()) p.read(std::string_view(read.bytes).substr(start), read.at);
  }
  const double end = reads.empty() ? 0 : reads.back().at;
  p.service(end + 10);
  FUZZ_CHECK(!p.holding(), "bytes stay held after every deadline; reads " + readsShown(reads));
  checkKeys(p.keys, reads);
}

// All the reads at one moment, cut as given and in one piece: the same keys.
void cuts(const std::vector<Read>& reads, bool answered) {
  Pipeline cut(answered), whole(answered);
  std::string all;
  for (const Read& r : reads) {
    if (!r.bytes.empty()) cut.read(r.bytes, 0);
    all += r.bytes;
  }
  if (!all.empty()) whole.read(all, 0);
  cut.service(10);
  whole.service(10);
  FUZZ_CHECK(cut.keys == whole.keys, std::string(answered ? "answers read" : "decoder alone") + ": cut reads gave " +
                                         keysShown(cut.keys) + "| in one piece " + keysShown(whole.keys) +
                                         "; bytes \"" + fuzzcheck::shown(all) + "\"");
  checkKeys(whole.keys, reads);
}

bool same(const Decoded& a, const Decoded& b) { return a.kind == b.kind && a.key == b.key && a.length == b.length; }

// decodeKey itself: a length inside the bytes, nothing left undecided once
// no more bytes can come, and a decision made on the first bytes that more
// bytes after them do not change.
void decodeDirectly(std::string_view bytes) {
  if (bytes.empty()) return;
  for (const bool final : {false, true}) {
    const Decoded d = decodeKey(bytes, final);
    FUZZ_CHECK(d.length <= bytes.size(), "length past the bytes: \"" + fuzzcheck::shown(std::string(bytes)) + "\"");
    if (d.kind == Decoded::Kind::Incomplete) {
      FUZZ_CHECK(!final, "undecided with no more bytes to come: \"" + fuzzcheck::shown(std::string(bytes)) + "\"");
    } else {
      FUZZ_CHECK(d.length >= 1, "a decision that takes no bytes: \"" + fuzzcheck::shown(std::string(bytes)) + "\"");
    }
    if (d.kind == Decoded::Kind::Key) FUZZ_CHECK(pcKey(d.key), "key " + keysShown({d.key}) + "is no PC key");
  }
  const Decoded full = decodeKey(bytes, false);
  const std::size_t longest = std::min<std::size_t>(bytes.size(), 96);
  for (std::size_t m = 1; m < longest; ++m) {
    const Decoded early = decodeKey(bytes.substr(0, m), false);
    if (early.kind == Decoded::Kind::Incomplete) continue;
    FUZZ_CHECK(same(early, full), "the first " + std::to_string(m) + " bytes decide otherwise than all of \"" +
                                      fuzzcheck::shown(std::string(bytes)) + "\"");
    break;
  }
}

// Known keys as terminals send them, the terminal's answers to the host's
// queries, reports and strings it never asked for, and typed characters:
// each with the PC key it must give (none for what is no key). Read as such
// a sequence, the input must give exactly those keys, in order, however
// the reads cut it, whether or not the answers are read.
struct Known {
  std::string_view bytes;
  std::optional<KeyEvent> key;  // none: no key, taken out whole
};

KeyEvent ext(std::uint8_t scan) { return platform::extendedKey(scan); }
KeyEvent chr(std::uint8_t code) { return platform::charKey(code); }

const std::array<Known, 64> kKnown = {{
    {"\x1b[A", ext(72)},       {"\x1b[B", ext(80)},        {"\x1b[C", ext(77)},        {"\x1b[D", ext(75)},
    {"\x1bOA", ext(72)},       {"\x1bOD", ext(75)},        {"\x1b[H", ext(71)},        {"\x1b[F", ext(79)},
    {"\x1bOH", ext(71)},       {"\x1bOF", ext(79)},        {"\x1b[1~", ext(71)},       {"\x1b[4~", ext(79)},
    {"\x1b[7~", ext(71)},      {"\x1b[8~", ext(79)},       {"\x1b[5~", ext(73)},       {"\x1b[6~", ext(81)},
    {"\x1b[2~", ext(82)},      {"\x1b[3~", ext(83)},       {"\x1bOP", ext(59)},        {"\x1bOQ", ext(60)},
    {"\x1bOR", ext(61)},       {"\x1bOS", ext(62)},        {"\x1b[11~", ext(59)},      {"\x1b[15~", ext(63)},
    {"\x1b[17~", ext(64)},     {"\x1b[21~", ext(68)},      {"\x1b[23~", ext(133)},     {"\x1b[24~", ext(134)},
    {"\x1b[[A", ext(59)},      {"\x1b[[E", ext(63)},       {"\x1b[1;5C", ext(116)},    {"\x1b[1;5D", ext(115)},
    {"\x1b[1;5H", ext(119)},   {"\x1b[1;5F", ext(117)},    {"\x1b[5;5~", ext(132)},    {"\x1b[6;5~", ext(118)},
    {"\x1b[1;2P", ext(84)},    {"\x1b[1;5P", ext(94)},     {"\x1b[1;3P", ext(104)},    {"\x1b[Z", ext(15)},
    {"\x1bx", ext(45)},        {"\x1b\x1b[A", ext(152)},    {"\x1b[?62;4;22c", {}},      {"\x1b[6;16;8t", {}},
    {"\x1b_Gi=31;OK\x1b\\", {}}, {"\r", chr(13)},           {"\x7f", chr(8)},            {"\t", chr(9)},
    {"\xd0\xb0", chr(0xa0)},   {"\xd0\xaf", chr(0x9f)},    {"\xd1\x91", chr(0xf1)},    {"\xe2\x96\x88", chr(0xdb)},
    {"a", chr('a')},            {"\x1bP1$r0m\x1b\\", {}},    {"\x1b[12;40R", {}},         {"\x1b]11;rgb:0/0/0\x07", {}},
    {"\x1b[M !!", {}},           {"[", chr('[')},             {"O", chr('O')},             {"~", chr('~')},
    {";", chr(';')},            {"_", chr('_')},             {"\\", chr('\\')},          {"6", chr('6')},
}};

// Each input byte picks a known entry (low six bits); bit 7 cuts the reads
// before it, bit 6 after its first byte.
void knownKeys(const std::uint8_t* data, std::size_t size, bool answered) {
  Pipeline p(answered);
  std::vector<KeyEvent> want;
  std::string read, all;
  const auto flush = [&] {
    if (!read.empty()) p.read(read, 0);
    read.clear();
  };
  for (std::size_t i = 0; i < size; ++i) {
    const Known& k = kKnown[data[i] & 0x3f];
    if (data[i] & 0x80) flush();
    read += k.bytes.front();
    if (data[i] & 0x40) flush();
    read += k.bytes.substr(1);
    all += k.bytes;
    if (k.key) want.push_back(*k.key);
  }
  flush();
  p.service(10);
  FUZZ_CHECK(p.keys == want, std::string(answered ? "answers read" : "decoder alone") + ": \"" + fuzzcheck::shown(all) +
                                 "\" gave " + keysShown(p.keys) + "| expected " + keysShown(want));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Read> reads = readsOf(data, size);
  for (const bool answered : {true, false}) {
    timed(reads, answered);
    cuts(reads, answered);
  }
  std::string all;
  for (const Read& r : reads) all += r.bytes;
  for (std::size_t at = 0; at < all.size() && at < 8; ++at) decodeDirectly(std::string_view(all).substr(at));
  for (const bool answered : {true, false}) knownKeys(data, size, answered);
  return 0;
}
