#pragma once
// The BIOS keyboard buffer: key events in arrival order, and the
// one-character strings assigned to function keys.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

// A key as the PC's keyboard reports it: an ASCII code, or 0 and a scan
// code for an extended key.
struct KeyEvent {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  bool extended() const { return ascii == 0; }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

namespace scan {
inline constexpr std::uint8_t kF1 = 59, kF9 = 67, kF10 = 68;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kInsert = 82, kDelete = 83;
}  // namespace scan

inline KeyEvent charKey(std::uint8_t code) { return {code, 0}; }
inline KeyEvent extendedKey(std::uint8_t scan) { return {0, scan}; }
inline KeyEvent functionKey(int n) {  // F1..F10
  return extendedKey(static_cast<std::uint8_t>(scan::kF1 + n - 1));
}

class Keyboard {
 public:
  void push(KeyEvent key) { keys_.push_back(key); }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }

  // Takes the oldest key: "" when none, one character for an ordinary or
  // assigned key, character 0 and the scan code for an extended key.
  std::string look();

  // From now on function key n (1..10) delivers `text` instead of its
  // extended key; an empty text takes the assignment back.
  void assign(int n, std::string_view text);

  void clear() { keys_.clear(); }

 private:
  std::deque<KeyEvent> keys_;
  std::array<std::string, 11> assigned_{};
};

}  // namespace platform
