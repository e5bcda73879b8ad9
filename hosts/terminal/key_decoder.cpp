#include "hosts/terminal/key_decoder.h"

#include <array>
#include <cstdint>

#include "pc/cp866.h"
#include "pc/pc_keys.h"

namespace platform::terminal {
namespace {

using Kind = Decoded::Kind;

constexpr char kEsc = '\x1b';

// Modifier bits as terminals encode them: the parameter is 1 + the bits.
// xterm's 8 is Meta; kitty's keyboard protocol gives 8 to Super and adds
// Hyper 16, Meta 32 and the lock keys, Caps 64 and Num 128, which say
// nothing about the key.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8, kKittyMeta = 32;

// The keys that terminals send as sequences; Meta counts as Alt.
using Named = NamedKey;

KeyEvent named(Named key, int mods) {
  int pc = 0;
  if (mods & (kAlt | kMeta)) pc |= modifier::kAlt;
  if (mods & kCtrl) pc |= modifier::kCtrl;
  if (mods & kShift) pc |= modifier::kShift;
  return namedKey(key, pc);
}

Decoded key(KeyEvent k, std::size_t length) { return {Kind::Key, k, length}; }
Decoded nothing(std::size_t length) { return {Kind::Nothing, {}, length}; }
Decoded incomplete() { return {Kind::Incomplete, {}, 0}; }

// A byte below 128 typed by itself.
KeyEvent asciiKey(std::uint8_t byte) {
  if (byte == 0) return extendedKey(3);  // Ctrl+Space, Ctrl+@
  if (byte == 0x7f) return charKey(8);   // most terminals send DEL for Backspace
  return charKey(byte);
}

// A character with modifiers, as the CSI u and modifyOtherKeys forms give it.
std::optional<KeyEvent> modifiedChar(long code, int mods) {
  if (code < 0 || code > 0x10FFFF) return std::nullopt;
  const auto ch = static_cast<char32_t>(code);
  if (mods & (kAlt | kMeta)) return altKey(ch);
  if (mods & kCtrl)
    if (const auto control = ctrlKey(ch)) return control;
  if ((mods & kShift) && ch == 9) return extendedKey(15);
  if (ch < 0x80) return asciiKey(static_cast<std::uint8_t>(ch));
  if (const auto byte = cp866::fromUnicode(ch)) return charKey(*byte);
  return std::nullopt;
}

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
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  const std::size_t n = utf8Length(lead);
  if (n == 0) return {Kind::Nothing, 0, 1};
  for (std::size_t i = 1; i < n; ++i) {
    if (at + i >= bytes.size()) return {Kind::Incomplete, 0, bytes.size() - at};
    if ((static_cast<std::uint8_t>(bytes[at + i]) & 0xC0) != 0x80) return {Kind::Nothing, 0, i};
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
  bool privateMarker = false;
  long at(std::size_t i, long otherwise) const { return i < count ? values[i] : otherwise; }
};

Params parseParams(std::string_view text) {
  Params p;
  if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>' || text[0] == '?')) {
    p.privateMarker = true;
    return p;
  }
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

int modsOf(long parameter) {
  if (parameter < 2 || parameter > 256) return 0;
  const int bits = static_cast<int>(parameter - 1);
  return (bits & (kShift | kAlt | kCtrl | kMeta)) | ((bits & kKittyMeta) != 0 ? kAlt : 0);
}

// The keypad's own keys, which kitty's keyboard protocol sends apart from
// the main keys once Esc is told apart: its digits and signs as the
// characters they type, its cursor keys as the cursor keys.
std::optional<KeyEvent> keypadKey(long code, int mods) {
  constexpr long kFirst = 57399;  // KP_0
  if (code >= kFirst && code <= kFirst + 9) return modifiedChar('0' + (code - kFirst), mods);
  static constexpr std::string_view kSigns = "./*-+\r=,";  // KP_DECIMAL .. KP_SEPARATOR
  if (code >= kFirst + 10 && code < kFirst + 10 + static_cast<long>(kSigns.size()))
    return modifiedChar(kSigns[static_cast<std::size_t>(code - kFirst - 10)], mods);
  static constexpr Named kMoves[] = {Named::Left, Named::Right, Named::Up,   Named::Down,   Named::PgUp,
                                     Named::PgDn, Named::Home,  Named::End,  Named::Insert, Named::Delete};
  constexpr long kMovesFirst = 57417;  // KP_LEFT
  if (code >= kMovesFirst && code < kMovesFirst + 10) return named(kMoves[code - kMovesFirst], mods);
  return std::nullopt;  // KP_BEGIN and the keys past the keypad: no PC key
}

// CSI code ; modifiers u: a character with modifiers (xterm's
// formatOtherKeys, fixterms, kitty), or one of kitty's keypad keys.
std::optional<KeyEvent> csiU(long code, int mods) {
  if (const auto pad = keypadKey(code, mods)) return pad;
  // The rest of the private use area is kitty's other keys: F13 and on,
  // media keys, lone modifiers. None is a PC key.
  if (code >= 0xE000 && code <= 0xF8FF) return std::nullopt;
  return modifiedChar(code, mods);
}

// The "ESC [ n ~" keys: the VT220 numbering that xterm, the Linux console,
// screen, tmux, rxvt and PuTTY share, with rxvt's Home and End (7, 8).
// The Linux console and rxvt give Shift+F1 and Shift+F2 the codes of F11
// and F12 and carry on from 25 for Shift+F3..F10; those are decoded so.
std::optional<KeyEvent> tildeKey(long n, int mods) {
  switch (n) {
    case 1: case 7: return named(Named::Home, mods);
    case 2: return named(Named::Insert, mods);
    case 3: return named(Named::Delete, mods);
    case 4: case 8: return named(Named::End, mods);
    case 5: return named(Named::PgUp, mods);
    case 6: return named(Named::PgDn, mods);
    case 11: case 12: case 13: case 14: case 15: return named(functionKeyNamed(static_cast<int>(n - 10)), mods);
    case 17: case 18: case 19: case 20: case 21: return named(functionKeyNamed(static_cast<int>(n - 11)), mods);
    case 23: return named(Named::F11, mods);
    case 24: return named(Named::F12, mods);
    case 25: case 26: return named(functionKeyNamed(static_cast<int>(n - 22)), mods | kShift);
    case 28: case 29: return named(functionKeyNamed(static_cast<int>(n - 23)), mods | kShift);
    case 31: case 32: case 33: case 34: return named(functionKeyNamed(static_cast<int>(n - 24)), mods | kShift);
    default: return std::nullopt;
  }
}

// The keys named by a final letter, shared by CSI and SS3.
std::optional<KeyEvent> letterKey(char final, int mods) {
  switch (final) {
    case 'A': return named(Named::Up, mods);
    case 'B': return named(Named::Down, mods);
    case 'C': return named(Named::Right, mods);
    case 'D': return named(Named::Left, mods);
    case 'H': return named(Named::Home, mods);
    case 'F': return named(Named::End, mods);
    case 'P': return named(Named::F1, mods);
    case 'Q': return named(Named::F2, mods);
    case 'R': return named(Named::F3, mods);
    case 'S': return named(Named::F4, mods);
    default: return std::nullopt;
  }
}

Decoded result(std::optional<KeyEvent> k, std::size_t length) { return k ? key(*k, length) : nothing(length); }

constexpr std::size_t kLongestSequence = 48;

// ESC [ ... from `at` (the byte after '['); `extra` adds Alt for the
// ESC ESC [ form that rxvt and PuTTY send for Alt with a key.
Decoded csi(std::string_view bytes, std::size_t at, int extra, bool final) {
  const std::size_t start = at;
  // The Linux console: F1..F5 are ESC [ [ A .. ESC [ [ E.
  if (at < bytes.size() && bytes[at] == '[') {
    if (at + 1 >= bytes.size()) return final ? nothing(bytes.size()) : incomplete();
    const char ch = bytes[at + 1];
    if (ch >= 'A' && ch <= 'E') return key(named(functionKeyNamed(ch - 'A' + 1), extra), at + 2);
    return nothing(at + 2);
  }
  while (at < bytes.size() && at < kLongestSequence && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;
  const std::string_view parameters = bytes.substr(start, at - start);
  // rxvt ends Shift+key with '$', which elsewhere only introduces a final byte.
  while (at < bytes.size() && at < kLongestSequence && bytes[at] >= 0x20 && bytes[at] <= 0x2F && bytes[at] != '$')
    ++at;
  // A sequence this long is no key. It is given up at the same byte however
  // the reads cut it, so the keys do not depend on how the bytes arrived.
  if (at >= kLongestSequence) return nothing(at);
  if (at >= bytes.size()) return final ? nothing(bytes.size()) : incomplete();
  const char last = bytes[at];
  const std::size_t length = at + 1;
  // A control byte cuts the sequence short and starts a key of its own.
  if (!(last == '$' || (last >= 0x40 && last <= 0x7E))) return nothing(at);
  const Params p = parseParams(parameters);
  if (p.privateMarker) return nothing(length);  // reports, never keys
  switch (last) {
    case '~': {
      const long n = p.at(0, 0);
      const int mods = modsOf(p.at(1, 1)) | extra;
      if (n == 27) return result(modifiedChar(p.at(2, -1), mods), length);  // modifyOtherKeys
      return result(tildeKey(n, mods), length);
    }
    case '^': return result(tildeKey(p.at(0, 0), kCtrl | extra), length);
    case '@': return result(tildeKey(p.at(0, 0), kCtrl | kShift | extra), length);
    case '$': return result(tildeKey(p.at(0, 0), kShift | extra), length);
    case 'u': return result(csiU(p.at(0, -1), modsOf(p.at(1, 1)) | extra), length);
    case 'Z': return key(extendedKey(15), length);  // Shift+Tab
    case 'a': return key(named(Named::Up, kShift | extra), length);
    case 'b': return key(named(Named::Down, kShift | extra), length);
    case 'c': return key(named(Named::Right, kShift | extra), length);
    case 'd': return key(named(Named::Left, kShift | extra), length);
    default: {
      // CSI 1;5A and the like; a lone parameter is a count, not a modifier.
      const int mods = (p.count >= 2 ? modsOf(p.values[1]) : 0) | extra;
      return result(letterKey(last, mods), length);
    }
  }
}

// ESC O ... from `at` (the byte after 'O'). Older terminals put the
// modifier between the O and the letter (ESC O 5 A, ESC O 1;2 P).
Decoded ss3(std::string_view bytes, std::size_t at, int extra, bool final) {
  const std::size_t start = at;
  while (at < bytes.size() && at < kLongestSequence && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';'))
    ++at;
  if (at >= kLongestSequence) return nothing(at);
  if (at >= bytes.size()) return final ? nothing(bytes.size()) : incomplete();
  const Params p = parseParams(bytes.substr(start, at - start));
  const int mods = (p.count > 0 ? modsOf(p.values[p.count - 1]) : 0) | extra;
  const char last = bytes[at];
  const std::size_t length = at + 1;
  if (static_cast<std::uint8_t>(last) < 0x20) return nothing(at);
  if (last >= 'a' && last <= 'd') {  // rxvt: Ctrl with a cursor key
    static constexpr Named kArrows[] = {Named::Up, Named::Down, Named::Right, Named::Left};
    return key(named(kArrows[last - 'a'], kCtrl | mods), length);
  }
  // The numeric keypad in application mode gives its characters.
  if (last == 'M') return key(charKey(13), length);
  if (last == 'X') return key(charKey('='), length);
  if (last >= 'j' && last <= 'y') {
    static constexpr std::string_view kPad = "*+,-./0123456789";
    return key(charKey(static_cast<std::uint8_t>(kPad[last - 'j'])), length);
  }
  return result(letterKey(last, mods), length);
}

Decoded escape(std::string_view bytes, bool final) {
  if (bytes.size() == 1) return final ? key(charKey(27), 1) : incomplete();
  const char second = bytes[1];
  if (second == '[') {
    if (bytes.size() == 2) return final ? key(extendedKey(26), 2) : incomplete();  // Alt+[
    return csi(bytes, 2, 0, final);
  }
  if (second == 'O') {
    if (bytes.size() == 2) return final ? key(extendedKey(24), 2) : incomplete();  // Alt+O
    return ss3(bytes, 2, 0, final);
  }
  if (second == kEsc) {
    // ESC ESC [ ...: Alt with a key; otherwise the first Esc is a key alone.
    if (bytes.size() == 2) return final ? key(charKey(27), 1) : incomplete();
    if (bytes[2] == '[') {
      if (bytes.size() == 3) return final ? key(charKey(27), 1) : incomplete();
      const Decoded d = csi(bytes, 3, kAlt, final);
      return d.kind == Kind::Nothing && final ? key(charKey(27), 1) : d;
    }
    if (bytes[2] == 'O') {
      if (bytes.size() == 3) return final ? key(charKey(27), 1) : incomplete();
      const Decoded d = ss3(bytes, 3, kAlt, final);
      return d.kind == Kind::Nothing && final ? key(charKey(27), 1) : d;
    }
    return key(charKey(27), 1);
  }
  const auto byte = static_cast<std::uint8_t>(second);
  if (byte < 0x80) {
    // Alt with a key the PC keyboard has no Alt code for gives nothing, as
    // the PC's keyboard handler drops such combinations.
    return result(altKey(byte), 2);
  }
  const Utf8 u = utf8At(bytes, 1);
  if (u.kind == Kind::Incomplete) return final ? nothing(bytes.size()) : incomplete();
  if (u.kind == Kind::Nothing) return nothing(1 + u.length);
  return result(altKey(u.cp), 1 + u.length);
}

}  // namespace

Decoded decodeKey(std::string_view bytes, bool final) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead == 0x1b) return escape(bytes, final);
  if (lead < 0x80) return key(asciiKey(lead), 1);
  const Utf8 u = utf8At(bytes, 0);
  if (u.kind == Kind::Incomplete) return final ? nothing(u.length) : incomplete();
  if (u.kind == Kind::Nothing) return nothing(u.length);
  // A typed character arrives as its CP866 code; one that CP866 lacks is
  // dropped (the control pictures are not typed characters).
  if (const auto code = cp866::fromUnicode(u.cp)) return key(charKey(*code), u.length);
  return nothing(u.length);
}

void KeyDecoder::drain(bool final, std::vector<KeyEvent>& out) {
  while (!pending_.empty()) {
    const Decoded d = decodeKey(pending_, final);
    if (d.kind == Kind::Incomplete) return;
    if (d.kind == Kind::Key) out.push_back(d.key);
    pending_.erase(0, d.length == 0 ? 1 : d.length);
  }
}

void KeyDecoder::feed(std::string_view bytes, double now, std::vector<KeyEvent>& out) {
  const std::size_t before = pending_.size();
  pending_.append(bytes);
  drain(false, out);
  // A sequence cut short waits from the moment its own first byte came:
  // once anything was taken, what is left began in these bytes.
  const std::size_t taken = before + bytes.size() - pending_.size();
  if (taken > 0 || before == 0) since_ = now;
}

std::optional<double> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return since_ + kEscapeWait;
}

void KeyDecoder::expire(double now, std::vector<KeyEvent>& out) {
  if (pending_.empty() || now < since_ + kEscapeWait) return;
  drain(true, out);
}

}  // namespace platform::terminal
