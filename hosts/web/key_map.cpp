#include "hosts/web/key_map.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "pc/cp866.h"
#include "pc/pc_keys.h"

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
    // F11 and F12 stay the browser's: full screen and its tools.
    if (n >= 1 && n <= 10) return functionKeyNamed(n);
  }
  return std::nullopt;
}

// The character a key of the US layout has unshifted, by its place.
std::optional<char32_t> latinOfPlace(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char32_t>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return static_cast<char32_t>(code[5]);
  static constexpr std::array<std::pair<std::string_view, char32_t>, 12> kPunctuation{{
      {"Minus", '-'},     {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'},
      {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
      {"Comma", ','},     {"Period", '.'}, {"Slash", '/'},       {"Space", ' '},
  }};
  for (const auto& [name, ch] : kPunctuation)
    if (code == name) return ch;
  return std::nullopt;
}

// The control character that Enter, Esc, Backspace and Tab stand for.
std::optional<char32_t> editingCharacter(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, char32_t>, 4> kEditing{{
      {"Enter", '\r'}, {"Escape", 0x1b}, {"Backspace", 0x08}, {"Tab", '\t'}}};
  for (const auto& [name, ch] : kEditing)
    if (key == name) return ch;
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
  // Alt and Ctrl go by the key's place (so Ctrl+C is 3 and Alt+Q 16
  // whatever the layout); Ctrl also by the character typed where the place
  // gives no control code (Ctrl+^ on Shift+6).
  const auto editing = editingCharacter(press.key);
  const auto held = editing ? editing : latinOfPlace(press.code);
  if (alt) return held ? altKey(*held) : std::nullopt;
  if (ctrl && held)
    if (const auto control = ctrlKey(*held)) return control;
  if (editing) {
    if (*editing == '\t' && press.shift) return extendedKey(15);
    return charKey(static_cast<std::uint8_t>(*editing));
  }
  if (ctrl) {
    const auto typed = singleCharacter(press.key);
    return typed ? ctrlKey(*typed) : std::nullopt;
  }
  // A typed character arrives as its CP866 code; one that CP866 lacks is
  // dropped, and so are the names of keys that type nothing ("Shift").
  if (const auto cp = singleCharacter(press.key)) {
    if (*cp < 32 || *cp == 127) return std::nullopt;
    if (const auto code = cp866::fromUnicode(*cp)) return charKey(*code);
  }
  return std::nullopt;
}

}  // namespace platform::web
