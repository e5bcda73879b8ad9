// The terminal host's keys, shown as the PC's keyboard gives them: row 1
// holds the codes of the keys so far (an ASCII code, or 0:scan for an
// extended key), the last 80 characters of them; row 2 says the host
// waits. The letter q ends the run, shown with the rest.
// The end-to-end tests type into it as a terminal would.
#include <string>

#include "driver_screen.h"
#include "pc/keyboard.h"
#include "pc/run_error.h"
#include "hosts/terminal/terminal_host.h"

namespace {

void show(platform::terminal::TerminalHost& host, const std::string& keys) {
  const std::string last = keys.size() <= 80 ? keys : keys.substr(keys.size() - 80);
  e2e::showLines(host, {last, "waiting"});
}

}  // namespace

int main() {
  try {
    platform::terminal::TerminalHost host;
    platform::Keyboard keyboard;
    std::string keys = "keys:";
    for (;;) {
      show(host, keys);
      host.waitInput(keyboard, std::nullopt);
      bool quit = false;
      for (std::string key = keyboard.look(); !key.empty(); key = keyboard.look()) {
        const auto ascii = static_cast<unsigned char>(key[0]);
        keys += ascii == 0 ? " 0:" + std::to_string(static_cast<unsigned char>(key[1])) : " " + std::to_string(ascii);
        quit = quit || ascii == 'q';
      }
      if (quit) break;
    }
    // The last keys are shown too, as the run's last frame.
    show(host, keys);
    host.close();
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}
