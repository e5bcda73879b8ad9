#include <cmath>

#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"

namespace runa {

void waitkey() {
  Procedure here(920);
  for (;;) {
    keyin = pc.look();
    if (!keyin.empty()) return;
    pc.waitForKey();
  }
}

// A pass lasts a quarter of a millisecond of real time; the pause waits on
// the keyboard for its whole length instead of counting, and any key ends
// it (the key is taken and dropped).
void pausekey(float count) {
  Procedure here(101);
  if (!(count >= 1)) return;
  constexpr double kPass = 0.00025;
  const double deadline = pc.now() + std::floor(static_cast<double>(count)) * kPass;
  for (;;) {
    if (!pc.look().empty()) return;
    if (pc.now() >= deadline) return;
    pc.waitUntil(deadline);
  }
}

}  // namespace runa
