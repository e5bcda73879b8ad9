#include "platform/web/web_host.h"

#include <emscripten.h>

#include <ctime>

#include "platform/machine.h"

namespace platform::web {
namespace {

// The page's side of the host (site/page.js) is Module.page.
EM_JS(void, pagePresent, (const std::uint8_t* memory, int graphics), { Module.page.present(memory, graphics); });
EM_JS(int, pageTakeKey, (), { return Module.page.takeKey(); });
// Settles with 1 when a key arrived, 0 at the deadline (a negative one: none).
EM_ASYNC_JS(int, pageWait, (double deadlineMs), { return await Module.page.wait(deadlineMs); });
EM_JS(void, pageBeep, (), { Module.page.beep(); });
EM_JS(void, pageTone, (double frequency, double seconds), { Module.page.tone(frequency, seconds); });

}  // namespace

void WebHost::present(const Machine& machine) {
  pagePresent(machine.memory.bytes.data(), machine.mode == Mode::Graphics);
}

bool WebHost::takeKeys(Keyboard& keyboard) {
  bool any = false;
  for (int packed = pageTakeKey(); packed >= 0; packed = pageTakeKey()) {
    keyboard.push({static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>(packed >> 8)});
    any = true;
  }
  return any;
}

void WebHost::pollKeys(Keyboard& keyboard) { takeKeys(keyboard); }

void WebHost::waitInput(Keyboard& keyboard, std::optional<double> deadline) {
  if (takeKeys(keyboard)) return;
  if (!deadline && !keyboard.empty()) return;
  if (deadline && now() >= *deadline) return;
  pageWait(deadline ? *deadline * 1000 : -1);
  takeKeys(keyboard);
}

double WebHost::now() { return emscripten_get_now() / 1000; }

LocalTime WebHost::localTime() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void WebHost::beep() { pageBeep(); }

void WebHost::tone(double frequency, double seconds) { pageTone(frequency, seconds); }

}  // namespace platform::web
