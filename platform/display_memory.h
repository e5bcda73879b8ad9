#pragma once
// The 16 KiB of display memory at segment B800h, shared by the text pages
// and the CGA graphics mode exactly as on the PC.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// What the display shows the memory as: text 80 x 25, or CGA 320 x 200.
enum class Mode { Text, Graphics };

struct DisplayMemory {
  static constexpr std::size_t kSize = 16384;
  static constexpr std::size_t kPageSize = 4096;
  static constexpr int kRows = 25, kColumns = 80;
  static constexpr int kTextPages = 2;
  static constexpr std::size_t kOddLines = 8192;  // CGA: odd scan lines start here

  std::array<std::uint8_t, kSize> bytes{};

  static constexpr std::size_t cellOffset(int page, int row, int column) {
    return static_cast<std::size_t>(page) * kPageSize +
           static_cast<std::size_t>(row - 1) * 160 + static_cast<std::size_t>(column - 1) * 2;
  }
  std::uint8_t character(int row, int column, int page = 0) const {
    return bytes[cellOffset(page, row, column)];
  }
  std::uint8_t attribute(int row, int column, int page = 0) const {
    return bytes[cellOffset(page, row, column) + 1];
  }
};

}  // namespace platform
