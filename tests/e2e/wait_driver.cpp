// The terminal host's wait for input, driven step by step: each step says
// on the screen what it waits for, and when the wait has ended, how it
// ended and which keys the buffer holds. The end-to-end tests run it in
// their pseudo-terminal and answer each step.
#include <optional>
#include <string>
#include <string_view>

#include "driver_screen.h"
#include "pc/keyboard.h"
#include "pc/run_error.h"
#include "hosts/terminal/terminal_host.h"

namespace {

using platform::terminal::TerminalHost;

// Row 1: how the last wait ended; row 2: what the host waits for now.
void say(TerminalHost& host, std::string_view ended, std::string_view waiting) {
  e2e::showLines(host, {ended, waiting});
}

// The keys in the buffer, as their characters, without taking them out.
std::string held(const platform::Keyboard& keyboard) {
  platform::Keyboard copy = keyboard;
  std::string keys;
  for (std::string key = copy.look(); !key.empty(); key = copy.look()) keys += key;
  return keys;
}

// Waits as the step says (for `seconds`, or for a key); gives how the wait
// ended.
std::string step(TerminalHost& host, platform::Keyboard& keyboard, const std::string& ended,
                 const std::string& name, std::optional<double> seconds) {
  say(host, ended, name + ": waiting");
  const std::optional<double> deadline = seconds ? std::optional(host.now() + *seconds) : std::nullopt;
  host.waitInput(keyboard, deadline);
  const bool lasted = deadline && host.now() >= *deadline;
  return name + ": " + (lasted ? "deadline" : "key") + ", keys [" + held(keyboard) + "]";
}

}  // namespace

int main() {
  try {
    TerminalHost host;
    platform::Keyboard keyboard;
    std::string ended = step(host, keyboard, "", "first", std::nullopt);
    ended = step(host, keyboard, ended, "pause", 1.5);
    ended = step(host, keyboard, ended, "long pause", 60);
    ended = step(host, keyboard, ended, "last", std::nullopt);
    say(host, ended, "done");
    host.waitInput(keyboard, std::nullopt);
    host.close();
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}
