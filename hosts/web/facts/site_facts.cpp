// runa_site_facts OUTPUT: what the page must know of the program, written
// at build time as JSON from the program's own definitions (the files it
// opens, its screen, the key row), so that the site repeats none of them.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "errtrap/logfile.h"
#include "hosts/web/json_string.h"
#include "hosts/web/screen_image.h"
#include "hosts/web/touch_keys.h"
#include "pc/display_memory.h"
#include "pc/graphics.h"
#include "texts/dataformat.h"
#include "tools/format.h"

namespace {

std::string facts() {
  using platform::DisplayMemory;
  namespace web = platform::web;
  std::string out = "{";
  out += "\"dataFiles\":[" + web::jsonString(runa::kIndexFile) + "," + web::jsonString(runa::kLectureFile) + "," +
         web::jsonString(runa::kHelpFile) + "],";
  out += "\"log\":" + web::jsonString(runa::kLogName) + ",";
  // The files of text records, which the site ships as their lines alone.
  out += "\"textFiles\":[" + web::jsonString(runa::kLectureFile) + "," + web::jsonString(runa::kHelpFile) + "],";
  out += "\"lineField\":" + std::to_string(runa::kLineField) + ",";
  out += "\"recordEnd\":[";
  for (std::size_t i = 0; i < runadata::kCrLf.size(); ++i)
    out += (i ? "," : "") + std::to_string(static_cast<unsigned char>(runadata::kCrLf[i]));
  out += "],";
  out += "\"memory\":" + std::to_string(DisplayMemory::kSize) + ",";
  out += "\"rows\":" + std::to_string(DisplayMemory::kRows) + ",";
  out += "\"columns\":" + std::to_string(DisplayMemory::kColumns) + ",";
  out += "\"graphicsColumns\":" + std::to_string(platform::kGraphicsTextColumns) + ",";
  out += "\"image\":[" + std::to_string(web::kImageWidth) + "," + std::to_string(web::kImageHeight) + "],";
  out += "\"aspect\":[" + std::to_string(platform::kDisplayAspectWidth) + "," +
         std::to_string(platform::kDisplayAspectHeight) + "],";
  out += "\"blinkMs\":" + std::to_string(web::kBlinkMilliseconds) + ",";
  out += "\"keys\":[";
  bool first = true;
  for (const auto& key : web::kTouchKeys) {
    if (!first) out += ",";
    first = false;
    out += "[" + web::jsonString(key.key) + "," + web::jsonString(key.label) + "," + web::jsonString(key.spoken) + "]";
  }
  return out + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: runa_site_facts OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << facts() << '\n';
  out.close();
  if (!out) {
    std::cerr << "runa_site_facts: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
