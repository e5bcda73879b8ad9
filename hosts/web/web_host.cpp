#include "hosts/web/web_host.h"

#include <emscripten.h>

#include "pc/keyboard.h"
#include "pc/local_time.h"

namespace platform::web {
namespace {

constexpr int kWoken = 2;

// The page's side of the host (site/page.js) is Module.page.
EM_JS(void, pagePresent, (const std::uint8_t* memory, int graphics), { Module.page.present(memory, graphics); });
EM_JS(int, pageTakeKey, (), { return Module.page.takeKey(); });
// Settles with 1 when a key arrived, 0 at the deadline (a negative one:
// none), kWoken when the page wants the host to look at it again.
EM_ASYNC_JS(int, pageWait, (double deadlineMs), { return await Module.page.wait(deadlineMs); });
// The file's name in the program's folder; the run-time error that stops
// its opening or keeping, or 0.
EM_ASYNC_JS(int, pageOpening, (const char* name, int appending),
            { return await Module.page.opening(UTF8ToString(name), appending !== 0); });
EM_ASYNC_JS(int, pageClosedAppended, (const char* name), { return await Module.page.closedAppended(UTF8ToString(name)); });
EM_JS(void, pageBeep, (), { Module.page.beep(); });
EM_JS(void, pageTone, (double frequency, double seconds), { Module.page.tone(frequency, seconds); });

}  // namespace

void WebHost::present(const DisplayMemory& memory, Mode mode) {
  // The page copies the frame at once.
  pagePresent(memory.bytes.data(), mode == Mode::Graphics);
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
  // Keys that reached the page before the call end the wait at once;
  // those already in the buffer do not count.
  for (;;) {
    if (takeKeys(keyboard)) return;
    if (deadline && now() >= *deadline) return;
    // The page settles the promise early for a key, when its timer (whole
    // milliseconds) ran out just short of the deadline, and with 2 when it
    // wants a place: the host around this one takes that from the page.
    if (pageWait(deadline ? *deadline * 1000 : -1) == kWoken) return;
  }
}

double WebHost::now() { return emscripten_get_now() / 1000; }

LocalTime WebHost::localTime() { return systemLocalTime(); }

void WebHost::beep() { pageBeep(); }

void WebHost::tone(double frequency, double seconds) { pageTone(frequency, seconds); }

int WebHost::opening(const std::filesystem::path& path, bool appending) {
  return pageOpening(path.filename().c_str(), appending ? 1 : 0);
}

int WebHost::closedAppended(const std::filesystem::path& path) { return pageClosedAppended(path.filename().c_str()); }

}  // namespace platform::web
