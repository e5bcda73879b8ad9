#include "platform/web/key_map.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/cp866.h"
#include "platform/pc_keys.h"

namespace platform::web {
namespace {

constexpr std::array<std::pair<std::string_view, NamedKey>, 10> kNamed{{
    {"ArrowUp", NamedKey::Up},   {"ArrowDown", NamedKey::Down},   {"ArrowLeft", NamedKey::Left},
    {"ArrowRight", NamedKey::Right}, {"Home", NamedKey::Home},    {"End", NamedKey::End},
    {"PageUp", NamedKey::PgUp},  {"PageDown", NamedKey::PgDn},    {"Insert", NamedKey::Insert},
    {"Delete", NamedKey::Delete},
}};

std::optional<NamedKey> namedOf(std::string_view key) {
  for (const auto& [name, named] : kNamed)
    if (key == name) return named;
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    for (const char ch : key.substr(1)) {
      if (ch < '0' || ch > '9') return std::nullopt;
      n = n * 10 + (ch - '0');
    }
    if (n >= 1 && n <= 12) return functionKeyNamed(n);
  }
  return std::nullopt;
}

// The character a key of the US layout has unshifted, by its place.
std::optional<char32_t> latinOfPlace(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char32_t>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return static_cast<char32_t>(code[5]);
  static constexpr std::array<std::pair<std::string_view, char32_t>, 11> kPunctuation{{
      {"Minus", '-'},     {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'},
      {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
      {"Comma", ','},     {"Period", '.'}, {"Slash", '/'},
  }};
  for (const auto& [name, ch] : kPunctuation)
    if (code == name) return ch;
  return std::nullopt;
}

// Ctrl with a character key gives its control code, by the key's place
// (so Ctrl+C is 3 whatever the layout).
std::optional<KeyEvent> controlKey(std::string_view code) {
  const auto ch = latinOfPlace(code);
  if (code == "Space") return extendedKey(3);
  if (!ch) return std::nullopt;
  if (*ch >= 'a' && *ch <= 'z') return charKey(static_cast<std::uint8_t>(*ch - 'a' + 1));
  if (*ch == '[') return charKey(27);
  if (*ch == '\\') return charKey(28);
  if (*ch == ']') return charKey(29);
  return std::nullopt;
}

// The one character `key` holds, when it holds exactly one.
std::optional<char32_t> singleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t at = 0;
  const auto cp = cp866::decodeUtf8(key, at);
  if (!cp || at != key.size()) return std::nullopt;
  return cp;
}

}  // namespace

std::optional<KeyEvent> mapKey(const BrowserKey& press) {
  const bool alt = press.alt && !press.altGraph;
  const bool ctrl = press.ctrl && !press.altGraph;
  if (const auto named = namedOf(press.key)) {
    int modifiers = 0;
    if (press.alt) modifiers |= modifier::kAlt;
    if (press.ctrl) modifiers |= modifier::kCtrl;
    if (press.shift) modifiers |= modifier::kShift;
    return namedKey(*named, modifiers);
  }
  if (press.key == "Enter") {
    if (alt) return extendedKey(28);
    return charKey(ctrl ? 10 : 13);
  }
  if (press.key == "Escape") return alt ? extendedKey(1) : charKey(27);
  if (press.key == "Backspace") {
    if (alt) return extendedKey(14);
    return charKey(ctrl ? 127 : 8);
  }
  if (press.key == "Tab") {
    if (alt) return extendedKey(165);
    return press.shift ? extendedKey(15) : charKey(9);
  }
  if (alt) {
    const auto ch = latinOfPlace(press.code);
    return ch ? altKey(*ch) : std::nullopt;
  }
  if (ctrl) return controlKey(press.code);
  // A typed character arrives as its CP866 code; one that CP866 lacks is
  // dropped, and so are the names of keys that type nothing ("Shift").
  if (const auto cp = singleCharacter(press.key)) {
    if (*cp < 32 || *cp == 127) return std::nullopt;
    if (const auto code = cp866::fromUnicode(*cp)) return charKey(*code);
  }
  return std::nullopt;
}

}  // namespace platform::web
