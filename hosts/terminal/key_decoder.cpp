#include "hosts/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "hosts/terminal/key_forms.h"
#include "pc/cp866.h"
#include "pc/pc_keys.h"

namespace platform::terminal {
namespace {

using Kind = Decoded::Kind;
using namespace keyforms;

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

// A key's sequence is never longer than this; a longer one is no key,
// however it ends.
constexpr std::size_t kLongestKey = 48;

Decoded key(KeyEvent k, std::size_t length) { return {Kind::Key, k, length}; }
Decoded nothing(std::size_t length) { return {Kind::Nothing, {}, length}; }
Decoded sequence(std::size_t length) { return {Kind::Sequence, {}, length}; }
Decoded incomplete() { return {Kind::Incomplete, {}, 0}; }
Decoded keyOr(std::optional<KeyEvent> k, std::size_t length, Kind otherwise) {
  return k ? key(*k, length) : Decoded{otherwise, {}, length};
}

std::uint8_t byteAt(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

// The bytes of a control sequence (ECMA-48): parameter bytes, then
// intermediate bytes, then one final byte.
bool parameterByte(std::uint8_t u) { return u >= 0x30 && u <= 0x3F; }
bool intermediateByte(std::uint8_t u) { return u >= 0x20 && u <= 0x2F; }
bool finalByte(std::uint8_t u) { return u >= 0x40 && u <= 0x7E; }
bool privateMarker(std::uint8_t u) { return u >= 0x3C && u <= 0x3F; }  // < = > ?

// OSC, DCS, APC, PM and SOS: ESC ] / P / _ / ^ / X, then the string.
bool stringIntroducer(char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

std::size_t utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One UTF-8 character at `at`: its code point and length, Incomplete when
// cut short, Nothing (length 1) when malformed.
struct Utf8 {
  Kind kind;
  char32_t cp;
  std::size_t length;
};

Utf8 utf8At(std::string_view bytes, std::size_t at) {
  const std::size_t n = utf8Length(byteAt(bytes, at));
  if (n == 0) return {Kind::Nothing, 0, 1};
  for (std::size_t i = 1; i < n; ++i) {
    if (at + i >= bytes.size()) return {Kind::Incomplete, 0, bytes.size() - at};
    if ((byteAt(bytes, at + i) & 0xC0) != 0x80) return {Kind::Nothing, 0, i};
  }
  std::size_t pos = at;
  const auto cp = cp866::decodeUtf8(bytes, pos);
  if (!cp) return {Kind::Nothing, 0, n};
  return {Kind::Key, *cp, pos - at};
}

// The parameters of a control sequence: numbers separated by ';', each
// possibly followed by ':' sub-parameters, which are not needed here.
struct Params {
  std::array<long, 4> values{};
  std::size_t count = 0;
  long at(std::size_t i, long otherwise) const { return i < count ? values[i] : otherwise; }
};

Params parseParams(std::string_view text) {
  Params p;
  long value = 0;
  bool inSub = false, any = false;
  auto finish = [&] {
    if (p.count < p.values.size()) p.values[p.count] = any ? value : 1;
    ++p.count;
    value = 0;
    any = inSub = false;
  };
  for (const char ch : text) {
    if (ch == ';') {
      finish();
    } else if (ch == ':') {
      inSub = true;
    } else if (ch >= '0' && ch <= '9' && !inSub) {
      if (value < 100000) value = value * 10 + (ch - '0');
      any = true;
    }
  }
  if (!text.empty()) finish();
  if (p.count > p.values.size()) p.count = p.values.size();
  return p;
}

// Whether the parameters and intermediates of a control sequence not yet
// ended may still make a key. Reports and answers mark themselves (a
// private marker, an intermediate byte) or carry three parameters, which
// only modifyOtherKeys (27 ; modifiers ; code ~) has among the keys.
bool csiMayBeKey(std::string_view body) {
  if (body.empty()) return true;
  if (body.size() > kLongestKey || privateMarker(byteAt(body, 0))) return false;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (intermediateByte(byteAt(body, i)) && !(body[i] == '$' && i + 1 == body.size())) return false;
  // The first parameter read as the whole sequence will read it.
  return std::count(body.begin(), body.end(), ';') < 2 || parseParams(body).at(0, 0) == 27;
}

// ESC [ ... from `at` (the byte after '['), with at least that byte there;
// `extra` adds Alt for the ESC ESC [ form that rxvt and PuTTY send for Alt
// with a key.
Decoded csi(std::string_view bytes, std::size_t at, int extra, bool final, ModifierBits bits) {
  const std::size_t start = at;
  // The Linux console: F1..F5 are ESC [ [ A .. ESC [ [ E.
  if (bytes[at] == '[') {
    if (at + 1 >= bytes.size()) return final ? nothing(bytes.size()) : incomplete();
    const char ch = bytes[at + 1];
    if (ch >= 'A' && ch <= 'E') return key(named(functionKeyNamed(ch - 'A' + 1), extra), at + 2);
    return nothing(at + 2);
  }
  bool intermediates = false;
  // rxvt ends Shift with a key by '$', which elsewhere is an intermediate
  // byte: it is rxvt's only where no final byte follows it.
  bool rxvtShift = false;
  for (;; ++at) {
    if (at >= bytes.size()) {
      if (!final) return incomplete();
      if (at > start && bytes[at - 1] == '$') {
        rxvtShift = true;
        break;
      }
      return nothing(at);
    }
    const std::uint8_t u = byteAt(bytes, at);
    if (u == '$' && at + 1 < bytes.size() && !finalByte(byteAt(bytes, at + 1))) {
      rxvtShift = true;
      ++at;
      break;
    }
    if (parameterByte(u)) continue;
    if (intermediateByte(u)) {
      intermediates = intermediates || u != '$' || at + 1 < bytes.size();
      continue;
    }
    if (finalByte(u)) {
      ++at;
      break;
    }
    // A control byte cuts the sequence short and starts a key of its own.
    return nothing(at);
  }
  const std::size_t length = at;
  const std::string_view body = bytes.substr(start, length - start - 1);
  const char last = bytes[length - 1];
  if (rxvtShift) {
    if (!csiMayBeKey(std::string_view(bytes).substr(start, length - start))) return sequence(length);
    return keyOr(tildeKey(parseParams(body).at(0, 0), kShift | extra), length, Kind::Sequence);
  }
  if (length - start > kLongestKey || intermediates || (!body.empty() && privateMarker(byteAt(body, 0))))
    return sequence(length);
  // An X10 mouse report: ESC [ M and three bytes of button and place.
  if (last == 'M' && body.empty()) {
    for (std::size_t i = length; i < length + 3; ++i) {
      if (i >= bytes.size()) return final ? nothing(bytes.size()) : incomplete();
      if (byteAt(bytes, i) < 0x20) return nothing(i);
    }
    return sequence(length + 3);
  }
  const Params p = parseParams(body);
  if (p.count >= 3 && !(last == '~' && p.values[0] == 27)) return sequence(length);
  switch (last) {
    case '~': {
      const long n = p.at(0, 0);
      const int mods = modifiersOf(p.at(1, 1), bits) | extra;
      if (n == 27) return keyOr(modifiedChar(p.at(2, -1), mods), length, Kind::Sequence);  // modifyOtherKeys
      return keyOr(tildeKey(n, mods), length, Kind::Sequence);
    }
    case '^': return keyOr(tildeKey(p.at(0, 0), kCtrl | extra), length, Kind::Sequence);
    case '@': return keyOr(tildeKey(p.at(0, 0), kCtrl | kShift | extra), length, Kind::Sequence);
    case 'u': return keyOr(csiU(p.at(0, -1), modifiersOf(p.at(1, 1), bits) | extra), length, Kind::Sequence);
    case 'Z': return key(extendedKey(15), length);  // Shift+Tab
    case 'a': return key(named(NamedKey::Up, kShift | extra), length);
    case 'b': return key(named(NamedKey::Down, kShift | extra), length);
    case 'c': return key(named(NamedKey::Right, kShift | extra), length);
    case 'd': return key(named(NamedKey::Left, kShift | extra), length);
    default: {
      // CSI 1;5A and the like; a lone parameter is a count, not a modifier.
      // With a first parameter other than 1 it is a report: ESC [ 12 ; 40 R
      // is where the cursor stands, not F3.
      if (p.count >= 2 && p.values[0] != 1) return sequence(length);
      const int mods = (p.count >= 2 ? modifiersOf(p.values[1], bits) : 0) | extra;
      return keyOr(letterKey(last, mods), length, Kind::Sequence);
    }
  }
}

// ESC O ... from `at` (the byte after 'O'). Older terminals put the
// modifier between the O and the letter (ESC O 5 A, ESC O 1;2 P).
Decoded ss3(std::string_view bytes, std::size_t at, int extra, bool final, ModifierBits bits) {
  const std::size_t start = at;
  while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) ++at;
  if (at >= bytes.size()) return final ? nothing(bytes.size()) : incomplete();
  if (byteAt(bytes, at) < 0x20) return nothing(at);
  const char last = bytes[at];
  const std::size_t length = at + 1;
  if (length - start > kLongestKey) return sequence(length);
  const Params p = parseParams(bytes.substr(start, at - start));
  const int mods = (p.count > 0 ? modifiersOf(p.values[p.count - 1], bits) : 0) | extra;
  if (last >= 'a' && last <= 'd') {  // rxvt: Ctrl with a cursor key
    static constexpr NamedKey kArrows[] = {NamedKey::Up, NamedKey::Down, NamedKey::Right, NamedKey::Left};
    return key(named(kArrows[last - 'a'], kCtrl | mods), length);
  }
  // The numeric keypad in application mode gives its characters.
  if (last == 'M') return key(charKey(13), length);
  if (last == 'X') return key(charKey('='), length);
  if (last >= 'j' && last <= 'y') {
    static constexpr std::string_view kPad = "*+,-./0123456789";
    return key(charKey(static_cast<std::uint8_t>(kPad[last - 'j'])), length);
  }
  return keyOr(letterKey(last, mods), length, Kind::Sequence);
}

// A string from its first byte after the introducer to its terminator, BEL
// or ESC \. Another Esc breaks it off and begins something new, as does a
// control byte, which no answer holds: that byte is a key of its own.
Decoded string(std::string_view bytes, std::size_t at, bool final) {
  for (;; ++at) {
    if (at >= bytes.size()) return final ? nothing(bytes.size()) : incomplete();
    const std::uint8_t u = byteAt(bytes, at);
    if (u == kBel) return sequence(at + 1);
    if (u == kEsc) {
      if (at + 1 >= bytes.size()) return final ? nothing(bytes.size()) : incomplete();
      return bytes[at + 1] == '\\' ? sequence(at + 2) : nothing(at);
    }
    if (u < 0x20) return nothing(at);
  }
}

// ESC and the byte after it introduce a sequence (CSI, SS3, a string) only
// where more follows: by itself, or before a byte that cuts it short at
// once, the pair is Alt with that character.
Decoded introduced(std::string_view bytes, bool final, ModifierBits bits) {
  const char introducer = bytes[1];
  const Decoded alt = keyOr(altKey(static_cast<unsigned char>(introducer)), 2, Kind::Nothing);
  if (bytes.size() == 2) return final ? alt : incomplete();
  const std::uint8_t next = byteAt(bytes, 2);
  if (next < 0x20 || (introducer == '[' && next >= 0x7F)) return alt;
  if (introducer == '[') return csi(bytes, 2, 0, final, bits);
  if (introducer == 'O') return ss3(bytes, 2, 0, final, bits);
  return string(bytes, 2, final);
}

Decoded escape(std::string_view bytes, bool final, ModifierBits bits) {
  if (bytes.size() == 1) return final ? key(charKey(27), 1) : incomplete();
  const char second = bytes[1];
  if (second == '[' || second == 'O' || stringIntroducer(second)) return introduced(bytes, final, bits);
  if (second == kEsc) {
    // ESC ESC [ ... and ESC ESC O ...: Alt with a key; otherwise, and once
    // what follows can be no key, the first Esc is a key alone.
    const Decoded alone = key(charKey(27), 1);
    if (bytes.size() == 2) return final ? alone : incomplete();
    if (bytes[2] != '[' && bytes[2] != 'O') return alone;
    if (bytes.size() == 3) return final ? alone : incomplete();
    if (byteAt(bytes, 3) < 0x20) return alone;
    const Decoded d = bytes[2] == '[' ? csi(bytes, 3, kAlt, final, bits) : ss3(bytes, 3, kAlt, final, bits);
    if (d.kind == Kind::Key) return d;
    if (d.kind == Kind::Incomplete && (bytes[2] == 'O' || csiMayBeKey(bytes.substr(3)))) return d;
    return alone;
  }
  const auto byte = static_cast<std::uint8_t>(second);
  if (byte < 0x80) {
    // Alt with a key the PC keyboard has no Alt code for gives nothing, as
    // the PC's keyboard handler drops such combinations.
    return keyOr(altKey(byte), 2, Kind::Nothing);
  }
  const Utf8 u = utf8At(bytes, 1);
  if (u.kind == Kind::Incomplete) return final ? nothing(bytes.size()) : incomplete();
  if (u.kind == Kind::Nothing) return nothing(1 + u.length);
  return keyOr(altKey(u.cp), 1 + u.length, Kind::Nothing);
}

// Whether bytes that begin a sequence not yet ended may still be a key:
// they then wait an Esc's wait, else the rest of an answer's.
bool mayBeKey(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != kEsc) return true;
  const std::size_t at = bytes[1] == kEsc ? 2 : 1;
  if (at + 1 >= bytes.size()) return true;
  if (stringIntroducer(bytes[at])) return false;
  // A mouse report's bytes come with it; it waits no longer than a key.
  if (bytes.substr(at).starts_with("[M")) return true;
  if (bytes[at] == '[') return csiMayBeKey(bytes.substr(at + 1));
  return bytes.size() - at <= kLongestKey;
}

// A long sequence is handed on as its first bytes and its terminator.
constexpr std::size_t kKeptHead = 128;
std::string_view::size_type terminatorLength(std::string_view sequence) { return sequence.ends_with("\x1b\\") ? 2 : 1; }

}  // namespace

Decoded decodeKey(std::string_view bytes, bool final, ModifierBits bits) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead == 0x1b) return escape(bytes, final, bits);
  if (lead < 0x80) return key(typedByte(lead), 1);
  const Utf8 u = utf8At(bytes, 0);
  if (u.kind == Kind::Incomplete) return final ? nothing(u.length) : incomplete();
  if (u.kind == Kind::Nothing) return nothing(u.length);
  // A typed character arrives as its CP866 code; one that CP866 lacks is
  // dropped (the control pictures are not typed characters).
  if (const auto code = cp866::fromUnicode(u.cp)) return key(charKey(*code), u.length);
  return nothing(u.length);
}

KeyDecoder::KeyDecoder(Sequences sequences) : sequences_(std::move(sequences)) {}

void KeyDecoder::erase(std::size_t length) {
  pending_.erase(0, length);
  // The read the new first byte came in is where the held bytes now begin.
  std::size_t first = 0;
  while (first + 1 < arrivals_.size() && arrivals_[first + 1].at <= length) ++first;
  arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(first));
  for (Arrival& a : arrivals_) a.at = a.at > length ? a.at - length : 0;
  if (pending_.empty()) arrivals_.clear();
}

void KeyDecoder::take(const Decoded& d, std::vector<KeyEvent>& out) {
  const std::size_t length = std::max<std::size_t>(d.length, 1);
  if (d.kind == Kind::Key) out.push_back(d.key);
  if (d.kind == Kind::Sequence && sequences_) {
    const std::string_view whole = std::string_view(pending_).substr(0, length);
    if (whole.size() <= kKeptHead + 2) {
      sequences_(whole);
    } else {
      const auto end = terminatorLength(whole);
      sequences_(std::string(whole.substr(0, kKeptHead)).append(whole.substr(whole.size() - end)));
    }
  }
  erase(length);
}

// A sequence not yet ended is kept as its head and its last two bytes:
// its middle changes nothing about where it ends or what it is, and a
// terminal that sends one without end must not fill the memory.
void KeyDecoder::compact() {
  constexpr std::size_t kKeep = 2 * kKeptHead;
  if (pending_.size() <= kKeep) return;
  const std::size_t cut = pending_.size() - kKeptHead - 2;
  pending_.erase(kKeptHead, cut);
  for (Arrival& a : arrivals_) a.at = a.at <= kKeptHead ? a.at : std::max(kKeptHead, a.at - cut);
  // Of reads now at the same place, the last is the one its byte came in.
  std::vector<Arrival> kept;
  for (std::size_t i = 0; i < arrivals_.size(); ++i)
    if (i + 1 == arrivals_.size() || arrivals_[i + 1].at != arrivals_[i].at) kept.push_back(arrivals_[i]);
  arrivals_ = std::move(kept);
}

void KeyDecoder::drain(std::vector<KeyEvent>& out) {
  while (!pending_.empty()) {
    const Decoded d = decodeKey(pending_, false, bits_);
    if (d.kind == Kind::Incomplete) {
      compact();
      return;
    }
    take(d, out);
  }
}

void KeyDecoder::feed(std::string_view bytes, double now, std::vector<KeyEvent>& out) {
  expire(now, out);
  if (bytes.empty()) return;
  arrivals_.push_back({pending_.size(), now});
  pending_.append(bytes);
  drain(out);
}

std::optional<double> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return arrivals_.front().time + (mayBeKey(pending_) ? kEscapeWait : kSequenceWait);
}

void KeyDecoder::expire(double now, std::vector<KeyEvent>& out) {
  for (auto due = deadline(); due && now >= *due; due = deadline()) {
    take(decodeKey(pending_, true, bits_), out);
    drain(out);
  }
}

}  // namespace platform::terminal
