#include "platform/terminal/block_mapper.h"

namespace platform {

// Placeholder until the block mapper is built: a blank area.
BlockFrame mapGraphics(const DisplayMemory&, int columns, int rows) {
  BlockFrame frame;
  frame.columns = columns;
  frame.rows = rows;
  frame.cells.assign(static_cast<std::size_t>(columns) * rows, BlockCell{});
  return frame;
}

}  // namespace platform
