// The program in a web page: what the page calls. One run at a time,
// started by the page once the data files are in place; the page is told
// how it ended and may start another. Beside the program, the search over
// its texts: the page looks things up in an index it holds, and a place it
// wants is taken to by the keys a person would press.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/run.h"
#include "pc/cp866.h"
#include "pc/display_memory.h"
#include "hosts/search/find.h"
#include "hosts/search/guided_host.h"
#include "hosts/web/found_json.h"
#include "hosts/web/key_map.h"
#include "hosts/web/screen_image.h"
#include "hosts/web/screen_speech.h"
#include "hosts/web/screen_text.h"
#include "hosts/web/web_host.h"

namespace {

EM_JS(void, pageEnded, (int status, const char* report), { Module.page.ended(status, UTF8ToString(report)); });
// A place the page wants the program taken to, as topic x 65536 + line;
// -1 for none. Asked at every wait.
EM_JS(int, pageWanted, (), { return Module.page.wanted(); });
EM_JS(void, pageRouted, (int topic, int line, int arrived, int endsRun),
      { Module.page.routed(topic, line, arrived !== 0, endsRun !== 0); });

int packed(const search::Place& place) { return place.topic << 16 | place.line; }

search::GuidedHost::Options routes() {
  search::GuidedHost::Options options;
  options.wanted = []() -> std::optional<search::Place> {
    const int wanted = pageWanted();
    if (wanted < 0) return std::nullopt;
    return search::Place{wanted >> 16, wanted & 0xFFFF};
  };
  options.ended = [](const search::Place& place, bool arrived, bool endsRun) {
    pageRouted(place.topic, place.line, arrived ? 1 : 0, endsRun ? 1 : 0);
  };
  return options;
}

platform::Mode modeOf(int graphics) { return graphics ? platform::Mode::Graphics : platform::Mode::Text; }

platform::DisplayMemory asMemory(const std::uint8_t* bytes) {
  platform::DisplayMemory memory;
  std::memcpy(memory.bytes.data(), bytes, memory.bytes.size());
  return memory;
}

// Text into the page's buffer of `size` bytes, NUL-ended; its length, or 0
// when it does not fit.
int copyOut(const std::string& text, char* out, int size) {
  if (static_cast<int>(text.size()) >= size) return 0;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

// Runs the program in the folder that holds the data files and the log.
EMSCRIPTEN_KEEPALIVE int runa_start(const char* directory) {
  std::string report;
  int status = 0;
  try {
    platform::web::WebHost host;
    search::GuidedHost guided(host, directory, routes());
    status = runa::run(guided, directory, &report);
    // The error trap's one-line report as the screen showed it.
    report = platform::cp866::shownLine(report);
  } catch (...) {
    status = runa::kStoppedStatus;
    report = runa::stoppedReason();
  }
  pageEnded(status, report.c_str());
  return status;
}

// A keydown as the PC key's ASCII code plus 256 times its scan code; -1
// for a key that means nothing to the PC. `flags`: 1 Shift, 2 Ctrl, 4 Alt,
// 8 AltGr.
EMSCRIPTEN_KEEPALIVE int runa_map_key(const char* key, const char* code, int flags) {
  const auto mapped = platform::web::mapKey({key, code, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                             (flags & 8) != 0});
  if (!mapped) return -1;
  return mapped->ascii | mapped->scan << 8;
}

// Draws 16 KiB of display memory as 640 x 400 RGBA pixels.
EMSCRIPTEN_KEEPALIVE void runa_draw(const std::uint8_t* memory, int graphics, int blinkOn, std::uint8_t* rgba) {
  platform::web::drawScreen(asMemory(memory), modeOf(graphics), blinkOn != 0, {rgba, platform::web::kImageBytes});
}

EMSCRIPTEN_KEEPALIVE int runa_blinking(const std::uint8_t* memory, int graphics) {
  return platform::web::anyBlinking(asMemory(memory), modeOf(graphics));
}

// The screen's 25 rows as UTF-8, each ended by a newline, into `out` of
// `size` bytes; the length written (0 when it does not fit).
EMSCRIPTEN_KEEPALIVE int runa_text(const std::uint8_t* memory, int graphics, char* out, int size) {
  std::string text;
  for (const auto& row : platform::web::screenText(asMemory(memory), modeOf(graphics))) text += row + '\n';
  return copyOut(text, out, size);
}

// What a screen reader should say for the change from one frame to the
// next, as UTF-8 into `out`; the length written.
EMSCRIPTEN_KEEPALIVE int runa_spoken(const std::uint8_t* before, int beforeGraphics, const std::uint8_t* after,
                                     int afterGraphics, char* out, int size) {
  const auto was = asMemory(before);
  const auto now = asMemory(after);
  return copyOut(platform::web::spokenChange({was, modeOf(beforeGraphics)}, {now, modeOf(afterGraphics)}), out, size);
}

// The search's index of the data files in `directory`, for the page to
// hold until it asks for another; runa_index_free lets it go.
EMSCRIPTEN_KEEPALIVE search::Index* runa_index(const char* directory) {
  return std::make_unique<search::Index>(search::Reference::load(directory)).release();
}

EMSCRIPTEN_KEEPALIVE void runa_index_free(search::Index* index) { std::unique_ptr<search::Index> owned(index); }

// What a UTF-8 query finds, the first `limit` places, as JSON into `out`;
// the length written (0 when it does not fit).
EMSCRIPTEN_KEEPALIVE int runa_find(const search::Index* index, const char* query, int limit, char* out, int size) {
  const auto found = search::find(*index, query, static_cast<std::size_t>(limit));
  return copyOut(platform::web::foundJson(found), out, size);
}

// A place written as the page's address names it ("3" or "3:120") as
// topic x 65536 + line; -1 for anything else.
EMSCRIPTEN_KEEPALIVE int runa_place(const char* text) {
  const auto place = search::parsePlace(text);
  return place ? packed(*place) : -1;
}
}
