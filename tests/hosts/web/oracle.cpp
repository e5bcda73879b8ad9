// What the browser should show, from the same program on the headless
// host: runs it with the keys given, one at each wait for a key, and
// prints as JSON the display memory at every such wait, the printed bytes,
// the sounds, the log and how the run ended, with the 8 x 16 font the page
// draws its text in.
// Usage: runa_web_oracle <data folder> [--without FILE] [KEY...]
//   KEY: cN (the character with code N) or xN (the extended key, scan N)
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/run.h"
#include "cp866_font16.h"
#include "pc/cp866.h"
#include "hosts/headless/headless_host.h"
#include "hosts/web/json_string.h"
#include "pc/machine.h"
#include "pc/run_error.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: runa_web_oracle <data folder> [--without FILE] [KEY...]\n";
    return 2;
  }
  const fs::path data = argv[1];
  std::vector<std::string> without;
  platform::HeadlessHost host;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--without" && i + 1 < argc) {
      without.push_back(argv[++i]);
    } else if (arg.size() >= 2 && (arg[0] == 'c' || arg[0] == 'x')) {
      const auto n = static_cast<std::uint8_t>(std::stoi(arg.substr(1)));
      host.keyOnWait(arg[0] == 'c' ? platform::charKey(n) : platform::extendedKey(n));
    } else {
      std::cerr << "runa_web_oracle: not a key: " << arg << '\n';
      return 2;
    }
  }
  // A folder of its own, so that the run's log and any file it creates
  // stay out of the data folder.
  const runatest::TempDir scratch("runa-oracle");
  for (const char* name : {"runabaza.dat", "runalect.dat", "runahelp.dat"}) {
    bool left = false;
    for (const auto& w : without) left = left || w == name;
    if (!left) fs::copy_file(data / name, scratch / name);
  }

  std::string report;
  int status = -1;  // still running where the keys ran out
  try {
    status = runa::run(host, scratch.path(), &report);
  } catch (const platform::Starved&) {
  }

  std::string out = "{\n\"waits\": [";
  bool first = true;
  for (const auto& s : host.snapshots) {
    if (!s.forKey) continue;
    const std::string_view memory(reinterpret_cast<const char*>(s.memory.bytes.data()), s.memory.bytes.size());
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"graphics\": " + std::string(s.mode == platform::Mode::Graphics ? "true" : "false") +
           ", \"memory\": \"" + hex(memory) + "\"}";
  }
  out += "],\n\"final\": ";
  if (host.shown) {
    const std::string_view memory(reinterpret_cast<const char*>(host.shown->bytes.data()), host.shown->bytes.size());
    out += "{\"graphics\": " + std::string(host.shownMode == platform::Mode::Graphics ? "true" : "false") +
           ", \"memory\": \"" + hex(memory) + "\"}";
  } else {
    out += "null";
  }
  out += ",\n\"printed\": \"" + hex(host.printerDevice.bytes) + "\",\n";
  out += "\"jobs\": " + std::to_string(host.printerDevice.jobs) + ",\n\"sounds\": [";
  first = true;
  for (const auto& s : host.sounds) {
    out += first ? "" : ", ";
    first = false;
    out += "{\"beep\": " + std::string(s.beep ? "true" : "false") + ", \"frequency\": " + std::to_string(s.frequency) +
           ", \"seconds\": " + std::to_string(s.seconds) + "}";
  }
  std::string reportUtf8;
  for (const char ch : report) platform::cp866::appendUtf8(reportUtf8, platform::cp866::glyph(static_cast<std::uint8_t>(ch)));
  out += "],\n\"status\": " + std::to_string(status) + ",\n\"report\": " + platform::web::jsonString(reportUtf8) + ",\n";
  out += "\"log\": \"" + hex(slurp(scratch / "runa-!!!.err")) + "\",\n\"font\": [";
  for (std::size_t code = 0; code < 256; ++code) {
    out += code ? ",\n[" : "\n[";
    for (std::size_t row = 0; row < 16; ++row)
      out += (row ? "," : "") + std::to_string(platform::font8x16::kGlyphs[code][row]);
    out += "]";
  }
  out += "]\n}\n";
  std::cout << out;
  return 0;
}
