#include "hosts/terminal/image_detect.h"

namespace platform::terminal {

CellPixels cellFromWindow(int columns, int rows, int xPixels, int yPixels) {
  if (columns <= 0 || rows <= 0 || xPixels <= 0 || yPixels <= 0) return {};
  return {xPixels / columns, yPixels / rows};
}

ImageOutput chooseImageOutput(const ImageAnswers& answers, CellPixels cell) {
  if (answers.kitty) return ImageOutput::Kitty;
  if (answers.sixel && cell.known()) return ImageOutput::Sixel;
  return ImageOutput::Blocks;
}

}  // namespace platform::terminal
