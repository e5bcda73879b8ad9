#include "hosts/web/found_json.h"

#include "hosts/web/json_string.h"
#include "pc/cp866.h"

namespace platform::web {
namespace {

// A line's characters as the screen shows them: one character a byte, so
// the marks' columns are the characters' indices.
std::string shown(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\0')) --end;
  std::string out;
  for (std::size_t k = 0; k < end; ++k)
    cp866::appendUtf8(out, cp866::glyph(static_cast<std::uint8_t>(line[k])));
  return out;
}

}  // namespace

std::string foundJson(const search::Found& found) {
  std::string out = "{\"total\":" + std::to_string(found.total) + ",\"hits\":[";
  for (std::size_t h = 0; h < found.hits.size(); ++h) {
    const search::Hit& hit = found.hits[h];
    if (h > 0) out += ',';
    out += "{\"topic\":" + std::to_string(hit.topic) + ",\"title\":";
    appendJsonString(out, hit.title);
    out += ",\"line\":" + std::to_string(hit.line) + ",\"lines\":[";
    for (std::size_t i = 0; i < hit.lines.size(); ++i) {
      if (i > 0) out += ',';
      out += "{\"number\":" + std::to_string(hit.lines[i].number) + ",\"text\":";
      appendJsonString(out, shown(hit.lines[i].text));
      out += ",\"marks\":[";
      bool first = true;
      for (const search::Mark& m : hit.marks) {
        if (m.line != i) continue;
        if (!first) out += ',';
        first = false;
        out += "[" + std::to_string(m.start) + "," + std::to_string(m.end) + "]";
      }
      out += "]}";
    }
    out += "]}";
  }
  return out + "]}";
}

}  // namespace platform::web
