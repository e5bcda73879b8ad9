#include <algorithm>

#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"

namespace runa {

// Moves the view (c) of a text by the cursor key in keyin. A text shorter
// than the window keeps its view on the first line.
void scrollkeys() {
  Procedure here(101);
  const std::string k = keyin.substr(std::min<std::size_t>(1, keyin.size()), 1);
  const float h = vsot - 2;
  const float top = std::max(0.0f, kolstr - h);
  if (k == kup) {
    c = c - 1;
    if (c < 0) c = 0;
  } else if (k == kdown) {
    c = c + 1;
    if (c > top) c = top;
  } else if (k == khome) {
    c = 0;
  } else if (k == kend) {
    c = top;
  } else if (k == kpgup) {
    c = c - h;
    if (c < 0) c = 0;
  } else if (k == kpgdn) {
    c = c + h;
    if (c > top) c = top;
  } else {
    pc.beep();
  }
}

}  // namespace runa
