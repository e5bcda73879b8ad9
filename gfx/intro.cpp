#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"
#include "app/text.h"
#include "gfx/graphics_ops.h"

namespace runa {
namespace {

// A key waiting here ends the opening picture; the key itself is dropped.
bool keyWaiting() { return !pc.look().empty(); }

}  // namespace

// The opening picture: the four title letters in cyan discs, each with two
// short high tones, then the captions, each framed as it appears.
void intro() {
  Procedure here(5);
  if (keyWaiting()) return;
  screengraphics();
  for (int i = 1; i <= 4; ++i) {
    if (keyWaiting()) return;
    const float x = 32.0f * static_cast<float>(i) + 76.0f;
    drawcircle(x, 100, 10, 1);
    paintarea(x, 100, 1);
    playtone(4000, 0.2f);
    pausekey(2000);
    drawtext(13, 4.0f * static_cast<float>(i) + 10.0f, letters[static_cast<std::size_t>(i)]);
    playtone(8000, 0.1f);
    pausekey(2000);
  }
  pausekey(4000);
  if (keyWaiting()) return;
  drawtext(15, 5, dos("Справочно-информационная система"));
  drawtext(17, 15, dos("Version 2.00"));
  drawcircle(160, 110, 131, 1, 0.3f);
  pausekey(4000);
  if (keyWaiting()) return;
  drawtext(5, 9, dos("Лабораторные показатели"));
  drawcircle(157, 35, 100, 2, 0.2f);
  pausekey(4000);
  if (keyWaiting()) return;
  drawtext(23, 4, dos("Для начала работы нажмите клавишу"));
  drawline(10, 190, 300, 190, 2);
  drawline(300, 167, 2);
  drawline(10, 167, 2);
  drawline(10, 190, 2);
  pausekey(4000);
  waitkey();
}

}  // namespace runa
