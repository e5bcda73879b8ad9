#include "pc/pc_keys.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace platform {
namespace {

struct Scans {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<Scans, 22> kScans{{
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},
}};

std::optional<std::uint8_t> altScan(char32_t ch) {
  static constexpr std::string_view kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static constexpr std::uint8_t kStarts[] = {16, 30, 43};
  if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
  if (ch >= 0x410 && ch <= 0x42F) ch += 0x20;  // Cyrillic capitals to small
  if (ch == 0x401) ch = 0x451;
  if (ch >= 0x430 && ch <= 0x44F) {
    static constexpr std::string_view kLatinOfCyrillic = "f,dult;pbqrkvyjghcnea[wxio]sm'.z";
    ch = static_cast<unsigned char>(kLatinOfCyrillic[ch - 0x430]);
  } else if (ch == 0x451) {
    ch = '`';
  }
  if (ch >= 0x80) return std::nullopt;
  for (std::size_t row = 0; row < 3; ++row) {
    const auto at = kRows[row].find(static_cast<char>(ch));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kStarts[row] + at);
  }
  switch (ch) {
    case '-': return 130;
    case '=': return 131;
    case 0x1b: return 1;
    case '\r': return 28;
    case '\t': return 165;
    case 0x7f:
    case 0x08: return 14;
    default: return std::nullopt;
  }
}

}  // namespace

KeyEvent namedKey(NamedKey key, int modifiers) {
  const Scans& s = kScans[static_cast<std::size_t>(key)];
  if (modifiers & modifier::kAlt) return extendedKey(s.alt);
  if (modifiers & modifier::kCtrl) return extendedKey(s.ctrl);
  if (modifiers & modifier::kShift) return extendedKey(s.shift);
  return extendedKey(s.plain);
}

std::optional<KeyEvent> altKey(char32_t ch) {
  if (ch == '1') return functionKey(1);
  if (ch == '9') return functionKey(9);
  if (ch == '0') return functionKey(10);
  if (ch >= '2' && ch <= '8') return extendedKey(static_cast<std::uint8_t>(119 + (ch - '0')));
  if (const auto scan = altScan(ch)) return extendedKey(*scan);
  return std::nullopt;
}

std::optional<KeyEvent> ctrlKey(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') ch = ch - 'a' + 'A';
  if (ch == '@' || ch == ' ') return extendedKey(3);
  if (ch >= 'A' && ch <= '_') return charKey(static_cast<std::uint8_t>(ch - '@'));
  if (ch == '\r') return charKey(10);
  if (ch == 0x08 || ch == 0x7f) return charKey(127);
  return std::nullopt;
}

}  // namespace platform
