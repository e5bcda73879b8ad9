#include "hosts/terminal/frame.h"

#include "pc/cp866.h"
#include "hosts/terminal/block_mapper.h"

namespace platform::terminal {
namespace {

constexpr int kTextColumns = DisplayMemory::kColumns, kTextRows = DisplayMemory::kRows;

void writeNotice(std::u32string_view notice, Frame& frame) {
  const int width = static_cast<int>(notice.size()) < frame.columns() ? static_cast<int>(notice.size()) : frame.columns();
  const int left = (frame.columns() - width) / 2, row = frame.rows() / 2;
  for (int i = 0; i < width; ++i) frame.at(left + i, row).glyph = notice[static_cast<std::size_t>(i)];
}

void composeText(const DisplayMemory& memory, std::u32string_view notice, Frame& frame) {
  const Placement at = placeText(frame.columns(), frame.rows());
  if (!at.fits) {
    writeNotice(notice, frame);
    return;
  }
  const auto& glyphs = cp866::glyphs();
  for (int r = 1; r <= kTextRows; ++r) {
    const std::uint8_t* in = memory.bytes.data() + DisplayMemory::cellOffset(0, r, 1);
    Cell* out = &frame.at(at.left, at.top + r - 1);
    for (int k = 0; k < kTextColumns; ++k, in += 2, ++out) {
      const std::uint8_t attribute = in[1];
      // Never the byte itself: a control code shows as the PC's picture
      // for it, so nothing in display memory can drive the terminal.
      out->glyph = glyphs[in[0]];
      out->foreground = attribute & 15;
      // The top bit of the attribute makes the PC's text blink.
      out->background = (attribute >> 4) & 7;
      out->blink = (attribute & 0x80) != 0;
    }
  }
}

}  // namespace

Frame::Frame(int columns, int rows, Cell fill)
    : columns_(columns > 0 ? columns : 0),
      rows_(rows > 0 ? rows : 0),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), fill) {}

Placement placeText(int columns, int rows) {
  Placement p;
  p.fits = columns >= kTextColumns && rows >= kTextRows;
  if (p.fits) {
    p.left = (columns - kTextColumns) / 2;
    p.top = (rows - kTextRows) / 2;
  }
  return p;
}

Frame noticeFrame(int columns, int rows, std::u32string_view notice) {
  Frame frame(columns, rows);
  if (!frame.empty()) writeNotice(notice, frame);
  return frame;
}

Frame composeFrame(const DisplayMemory& memory, Mode mode, int columns, int rows, std::u32string_view tooSmall) {
  if (mode == Mode::Graphics)
    return pictureReadable(columns, rows) ? mapGraphics(memory, columns, rows) : noticeFrame(columns, rows, tooSmall);
  Frame frame(columns, rows);
  if (!frame.empty()) composeText(memory, tooSmall, frame);
  return frame;
}

}  // namespace platform::terminal
