// The terminal host given a burst of graphics frames, back to back, then
// left waiting for a key: how the host paces images, seen from the
// terminal. The end-to-end tests run it in their pseudo-terminal.
#include "burst.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/run_error.h"
#include "platform/terminal/terminal_host.h"

int main() {
  try {
    platform::terminal::TerminalHost host;
    platform::Machine machine;
    machine.mode = platform::Mode::Graphics;
    for (int n = 0; n < e2e::kBurstFrames; ++n) {
      machine.memory = e2e::burstFrame(n);
      host.present(machine);
    }
    // The last frame goes out at its turn while the host waits.
    while (machine.keyboard.empty()) host.waitInput(machine.keyboard, std::nullopt);
    host.close();
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}
