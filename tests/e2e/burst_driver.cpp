// The terminal host given a burst of graphics frames, back to back, then
// left waiting for a key: how the host paces images, seen from the
// terminal. The end-to-end tests run it in their pseudo-terminal.
#include "burst.h"
#include "pc/keyboard.h"
#include "pc/run_error.h"
#include "hosts/terminal/terminal_host.h"

int main() {
  try {
    platform::terminal::TerminalHost host;
    platform::Keyboard keyboard;
    // The terminal's answers are in after the wait for them, as they are
    // when the program's own pictures begin (the opening picture pauses
    // right away): the burst goes out as images.
    host.waitInput(keyboard, host.now() + platform::terminal::kAnswerWait);
    for (int n = 0; n < e2e::kBurstFrames; ++n) host.present(e2e::burstFrame(n), platform::Mode::Graphics);
    // The last frame goes out at its turn while the host waits.
    host.waitInput(keyboard, std::nullopt);
    host.close();
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}
