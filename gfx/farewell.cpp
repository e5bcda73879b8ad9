#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"
#include "gfx/graphics_ops.h"

namespace runa {
namespace {

// A point of the signature on the screen: doubled, moved right and turned
// over, since the table's y grows upwards.
float screenX(std::size_t k) { return 2.0f * curvex[k] + 60.0f; }
float screenY(std::size_t k) { return 150.0f - 2.0f * curvey[k]; }

}  // namespace

// The closing picture: the signature writes itself in magenta, one
// segment at a time, and stays until a key is pressed.
void farewell() {
  Procedure here(5);
  pc.cls();
  screengraphics();
  for (std::size_t i = 2; i <= 248; ++i) {
    drawline(screenX(i - 1), screenY(i - 1), screenX(i), screenY(i), 2);
    pausekey(1);
  }
  waitkey();
}

}  // namespace runa
