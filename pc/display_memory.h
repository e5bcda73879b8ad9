#pragma once
// The 16 KiB of display memory at segment B800h, shared by the text pages
// and the CGA graphics mode exactly as on the PC.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// What the display shows the memory as: text 80 x 25, or CGA 320 x 200.
enum class Mode { Text, Graphics };

// The PC's display is 4:3 in either mode: what a host shows keeps that shape.
inline constexpr int kDisplayAspectWidth = 4, kDisplayAspectHeight = 3;

struct DisplayMemory {
  static constexpr std::size_t kSize = 16384;
  static constexpr std::size_t kPageSize = 4096;
  static constexpr int kRows = 25, kColumns = 80;
  static constexpr int kTextPages = 2;
  static constexpr std::size_t kOddLines = 8192;  // CGA: odd scan lines start here
  static constexpr std::size_t kTextPageBytes = 4000;   // 25 rows of 80 cells
  static constexpr std::size_t kGraphicsBankBytes = 8000;  // 100 lines of 80 bytes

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

  // Whether the display shows the same in `mode` for both memories: text
  // page 0, or the two banks of graphics lines. The rest is not shown.
  bool showsSame(const DisplayMemory& other, Mode mode) const {
    const auto same = [&](std::size_t from, std::size_t count) {
      return std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                        bytes.begin() + static_cast<std::ptrdiff_t>(from + count),
                        other.bytes.begin() + static_cast<std::ptrdiff_t>(from));
    };
    if (mode == Mode::Text) return same(0, kTextPageBytes);
    return same(0, kGraphicsBankBytes) && same(kOddLines, kGraphicsBankBytes);
  }
};

}  // namespace platform
