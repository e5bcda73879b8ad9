#include <algorithm>

#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"

namespace runa {

// Moves the bar (cc) by the cursor key in keyin and scrolls the view (c)
// only as far as it takes to keep the bar in the window. A list shorter
// than the window keeps its view on the first line.
void menukeys() {
  Procedure here(101);
  const std::string k = keyin.substr(std::min<std::size_t>(1, keyin.size()), 1);
  const float h = vsot - 2;
  const float last = std::max(0.0f, kolstr - 1);
  const float top = std::max(0.0f, kolstr - h);
  if (k == kup) {
    cc = cc - 1;
    if (cc < 0) cc = 0;
    if (cc < c) c = c - 1;
  } else if (k == kdown) {
    cc = cc + 1;
    if (cc > last) cc = last;
    if (cc - c > vsot - 3) c = c + 1;
    if (c > top) c = top;
  } else if (k == khome) {
    cc = 0;
    c = 0;
  } else if (k == kend) {
    cc = last;
    c = top;
  } else if (k == kpgup) {
    cc = cc - h;
    if (cc < 0) cc = 0;
    c = cc;
  } else if (k == kpgdn) {
    cc = cc + h;
    if (cc > last) cc = last;
    c = std::max(0.0f, cc - (vsot - 3));
  } else {
    pc.beep();
  }
}

}  // namespace runa
