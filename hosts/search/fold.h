#pragma once
// How the search compares text: CP866 bytes folded so that what a reader
// takes for the same letter is the same byte. Upper case goes to lower, ё
// to е, and the Latin letters that look like Cyrillic ones (A, B, C, E, H,
// K, M, O, P, T, X, Y, in either case) to those Cyrillic letters, since
// texts and readers mix the two alphabets freely (K2-ЭДТА, С-пептид, CA
// 125). Letters and digits make words; every other byte separates them.
#include <array>
#include <cstdint>

namespace search {

namespace detail {

constexpr std::array<std::uint8_t, 256> foldTable() {
  std::array<std::uint8_t, 256> t{};
  for (int b = '0'; b <= '9'; ++b) t[b] = static_cast<std::uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<std::uint8_t>(b);
  for (int b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<std::uint8_t>(b - 'A' + 'a');
  // CP866: а..п at A0, р..я at E0; А..П at 80, Р..Я at 90.
  for (int b = 0xA0; b <= 0xAF; ++b) t[b] = static_cast<std::uint8_t>(b);
  for (int b = 0xE0; b <= 0xEF; ++b) t[b] = static_cast<std::uint8_t>(b);
  for (int b = 0x80; b <= 0x8F; ++b) t[b] = static_cast<std::uint8_t>(b + 0x20);
  for (int b = 0x90; b <= 0x9F; ++b) t[b] = static_cast<std::uint8_t>(b + 0x50);
  // Ё ё Є є Ї ї Ў ў: ё reads as е, the others keep their letter.
  t[0xF0] = t[0xF1] = 0xA5;
  t[0xF2] = t[0xF3] = 0xF3;
  t[0xF4] = t[0xF5] = 0xF5;
  t[0xF6] = t[0xF7] = 0xF7;
  // The Latin look-alikes: a в с е н к м о р т х у.
  constexpr std::uint8_t kAlike[][2] = {{'a', 0xA0}, {'b', 0xA2}, {'c', 0xE1}, {'e', 0xA5},
                                        {'h', 0xAD}, {'k', 0xAA}, {'m', 0xAC}, {'o', 0xAE},
                                        {'p', 0xE0}, {'t', 0xE2}, {'x', 0xE5}, {'y', 0xE3}};
  for (const auto& [latin, cyrillic] : kAlike) {
    t[latin] = cyrillic;
    t[latin - 'a' + 'A'] = cyrillic;
  }
  return t;
}

inline constexpr std::array<std::uint8_t, 256> kFold = foldTable();

}  // namespace detail

// The byte as the search compares it; 0 for a byte that is no part of a
// word (a blank, punctuation, a line of the frame, a zero byte).
constexpr std::uint8_t fold(std::uint8_t byte) { return detail::kFold[byte]; }

constexpr bool inWord(std::uint8_t byte) { return fold(byte) != 0; }

// A letter, as opposed to a digit: a hyphen at the end of a line breaks a
// word only between letters.
constexpr bool isLetter(std::uint8_t byte) { return inWord(byte) && (byte < '0' || byte > '9'); }

// Whether a CP866 letter is a capital, which is how a heading is told
// from a line of text.
constexpr bool isCapital(std::uint8_t byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 0x80 && byte <= 0x9F) || byte == 0xF0 || byte == 0xF2 ||
         byte == 0xF4 || byte == 0xF6;
}

}  // namespace search
