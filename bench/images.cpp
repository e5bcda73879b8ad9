// runabench-images: the farewell picture as real pixels (sixel, kitty) beside
// the block characters, per frame.
//
// First the encoders by themselves, over every frame the farewell draws:
// the bytes of each frame as the host sends it and the time to make it,
// for a sixel image, a kitty image and the block mapper's cells. Then the
// real program in a pseudo-terminal that answers as a sixel, a kitty and a
// plain terminal: from the key that starts the farewell to the last byte,
// the bytes, the image frames sent and the time; and how long the start
// takes with each kind of terminal, a silent one included.
//
//   runabench-images [--columns N --rows N] [--cell WxH] [--runs N]
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/procedures.h"
#include "app/state.h"
#include "harness.h"
#include "image_terminal.h"
#include "hosts/headless/headless_host.h"
#include "pc/machine.h"
#include "hosts/terminal/block_mapper.h"
#include "hosts/terminal/frame.h"
#include "hosts/terminal/terminal_answers.h"
#include "hosts/terminal/image_kitty.h"
#include "hosts/terminal/image_layout.h"
#include "hosts/terminal/image_sixel.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Every frame of the farewell, as the machine presents them one after
// another while the signature draws itself: the program's own picture,
// run on the headless host.
std::vector<platform::DisplayMemory> farewellFrames() {
  using namespace runa;
  platform::HeadlessHost host;
  state = State{};
  pc.reset(host);
  loadtables();
  host.keyOnWait(platform::charKey('q'));
  farewell();
  std::vector<platform::DisplayMemory> frames;
  for (const auto& s : host.snapshots) {
    if (s.mode != platform::Mode::Graphics) continue;
    if (frames.empty() || frames.back().bytes != s.memory.bytes) frames.push_back(s.memory);
  }
  return frames;
}

// The opening picture as it stands at its end, all its captions drawn:
// the largest image the program shows.
platform::DisplayMemory introLastFrame() {
  using namespace runa;
  platform::HeadlessHost host;
  state = State{};
  pc.reset(host);
  loadtables();
  host.keyOnWait(platform::charKey(' '));
  intro();
  for (auto it = host.snapshots.rbegin(); it != host.snapshots.rend(); ++it)
    if (it->forKey) return it->memory;
  return pc.memory;
}

struct Encoded {
  std::vector<double> bytes, seconds;
};

template <typename Encode>
Encoded measureEach(const std::vector<platform::DisplayMemory>& frames, Encode encode) {
  Encoded e;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Each frame a few times; the fastest is the encoder's own cost.
    double best = 1e9;
    std::size_t size = 0;
    for (int k = 0; k < 5; ++k) {
      const auto start = Clock::now();
      size = encode(i);
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    e.bytes.push_back(static_cast<double>(size));
    e.seconds.push_back(best);
  }
  return e;
}

// The cells of a block frame that differ from the frame before: what the
// host's diff sends (the terminal runs below give the bytes it writes).
std::size_t changedCells(const platform::terminal::Frame& now, const platform::terminal::Frame* before) {
  std::size_t cells = 0;
  for (int y = 0; y < now.rows(); ++y)
    for (int x = 0; x < now.columns(); ++x) cells += before == nullptr || !(before->at(x, y) == now.at(x, y));
  return cells;
}

// Cells of the block mapper: the picture's cyan or a block character.
bool showsBlocks(const e2e::Terminal& t) {
  for (int r = 0; r < t.rows(); ++r)
    for (int k = 0; k < t.columns(); ++k) {
      const char32_t g = t.cell(r, k).glyph;
      if ((g >= U'\u2580' && g <= U'\u259F') || t.cell(r, k).background == 11) return true;
    }
  return false;
}

struct TerminalRun {
  double startToFirstFrame = 0;
  double farewellBytes = 0, farewellSeconds = 0;
  int imagesSent = 0;
  double lastImageBytes = 0;
};

TerminalRun runTerminal(const e2e::Profile& profile, int columns, int rows) {
  e2e::TerminalOptions options;
  options.columns = columns;
  options.rows = rows;
  const auto received = e2e::script(options, profile);
  TerminalRun run;
  const double spawned = e2e::seconds();
  e2e::Terminal t(options);
  // The first disc: the first frame, an image or cells of the picture.
  t.waitUntil([&] { return !received->images.empty() || showsBlocks(t); }, 10);
  run.startToFirstFrame = t.lastOutputAt() - spawned;
  if (!t.reachMenu()) {
    std::fprintf(stderr, "runabench-images: %s never showed the menu:\n%s", profile.name, t.dump().c_str());
    std::exit(1);
  }
  t.settle(0.1);
  const std::size_t before = t.bytesRead();
  const std::size_t images = received->images.size();
  const double start = e2e::seconds();
  t.send("\x1b");
  t.waitUntil([&] { return t.bytesRead() > before; }, 10);
  // Frames come at most 150 a second with short pauses between: quiet for
  // half a second means the signature is drawn.
  t.settle(0.5, 30);
  run.farewellBytes = static_cast<double>(t.bytesRead() - before);
  run.farewellSeconds = t.lastOutputAt() - start;
  run.imagesSent = static_cast<int>(received->images.size() - images);
  if (run.imagesSent > 0) run.lastImageBytes = static_cast<double>(received->images.back().bytes.size());
  t.send(" ");
  t.waitExit(5);
  return run;
}

std::string machine() {
  std::string cpu = "unknown processor";
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("model name", 0) == 0) {
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  utsname u{};
  ::uname(&u);
  return cpu + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " + u.sysname + " " + u.release;
}

void usage() {
  std::fprintf(stderr, "usage: runabench-images [--columns N --rows N] [--cell WxH] [--runs N]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int columns = 80, rows = 25, runs = 3;
  platform::terminal::CellPixels cell{10, 20};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--columns" && i + 1 < argc) columns = std::atoi(argv[++i]);
    else if (a == "--rows" && i + 1 < argc) rows = std::atoi(argv[++i]);
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--cell" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &cell.width, &cell.height) != 2) usage();
    } else {
      usage();
    }
  }
  if (columns < 80 || rows < 25 || !cell.known()) usage();

  const auto frames = farewellFrames();
  const auto sixelAt = platform::terminal::placeSixel(columns, rows, cell, platform::terminal::kSixelLimit);
  const auto kittyAt = platform::terminal::placeKitty(columns, rows, cell);
  std::printf("RUNA image benchmark: the farewell, %zu frames; terminal %dx%d, cells of %dx%d pixels\n%s\n",
              frames.size(), columns, rows, cell.width, cell.height, machine().c_str());
  std::printf("sixel image %dx%d pixels at cell (%d,%d); kitty image 320x200 over %dx%d cells\n\n", sixelAt.width,
              sixelAt.height, sixelAt.column, sixelAt.row, kittyAt.columns, kittyAt.rows);
  std::fflush(stdout);

  const Encoded sixel = measureEach(frames, [&](std::size_t i) {
    return platform::terminal::imageAt(sixelAt, platform::terminal::encodeSixel(frames[i], sixelAt.width, sixelAt.height)).size();
  });
  const Encoded kitty = measureEach(frames, [&](std::size_t i) {
    return platform::terminal::imageAt(kittyAt, platform::terminal::encodeKitty(frames[i], kittyAt)).size();
  });
  std::vector<platform::terminal::Frame> blockFrames;
  const Encoded blocks = measureEach(frames, [&](std::size_t i) {
    auto frame = platform::terminal::composeFrame(frames[i], platform::Mode::Graphics, columns, rows);
    const std::size_t cells = changedCells(frame, i == 0 ? nullptr : &blockFrames[i - 1]);
    if (blockFrames.size() <= i) blockFrames.push_back(std::move(frame));
    return cells;
  });

  std::printf("Per frame, made in-process (bytes as sent; time to make it)\n");
  std::printf("%-22s %12s %12s %12s %12s\n", "", "bytes median", "bytes max", "ms median", "ms max");
  auto line = [](const char* name, const Encoded& e) {
    std::printf("%-22s %12.0f %12.0f %12.3f %12.3f\n", name, median(e.bytes), largest(e.bytes),
                median(e.seconds) * 1e3, largest(e.seconds) * 1e3);
  };
  line("sixel (whole image)", sixel);
  line("kitty (whole image)", kitty);
  line("blocks (cells changed)", blocks);
  {
    const auto intro = introLastFrame();
    const auto sixelBytes =
        platform::terminal::imageAt(sixelAt, platform::terminal::encodeSixel(intro, sixelAt.width, sixelAt.height)).size();
    const auto kittyBytes = platform::terminal::imageAt(kittyAt, platform::terminal::encodeKitty(intro, kittyAt)).size();
    std::printf("%-22s %12zu %12s %12s %12s\n", "intro, last: sixel", sixelBytes, "", "", "");
    std::printf("%-22s %12zu %12s %12s %12s\n", "intro, last: kitty", kittyBytes, "", "", "");
  }
  std::printf("(a sixel or kitty frame is the whole image, sent as one; a block frame is the cells that\n"
              " changed, counted here in cells, its time that of the mapper over the whole screen; the\n"
              " terminal runs below give the bytes the host really writes for each)\n\n");
  std::fflush(stdout);

  struct Kind {
    e2e::Profile profile;
    std::vector<TerminalRun> runs;
  };
  std::vector<Kind> kinds;
  for (e2e::Profile p : {e2e::sixelTerminal(), e2e::kittyTerminal(), e2e::plainTerminal(), e2e::silentTerminal()}) {
    if (p.cellWidth > 0) {
      p.cellWidth = cell.width;
      p.cellHeight = cell.height;
    }
    kinds.push_back({p, {}});
  }
  for (int r = 0; r < runs; ++r)
    for (auto& k : kinds) k.runs.push_back(runTerminal(k.profile, columns, rows));

  std::printf("The real program in a pseudo-terminal, the farewell from its key to its last byte (median of %d)\n",
              runs);
  std::printf("%-8s %10s %8s %12s %12s %12s %10s %12s\n", "terminal", "bytes", "images", "bytes/image",
              "last image", "bytes/frame", "ms", "start ms");
  for (const auto& k : kinds) {
    std::vector<double> bytes, seconds, images, last, start;
    for (const auto& r : k.runs) {
      bytes.push_back(r.farewellBytes);
      seconds.push_back(r.farewellSeconds);
      images.push_back(r.imagesSent);
      last.push_back(r.lastImageBytes);
      start.push_back(r.startToFirstFrame);
    }
    const double n = median(images);
    const double perImage = n > 0 ? median(bytes) / n : 0;
    std::printf("%-8s %10.0f %8.0f %12.0f %12.0f %12.0f %10.1f %12.1f\n", k.profile.name, median(bytes), n, perImage,
                median(last), median(bytes) / static_cast<double>(frames.size()), median(seconds) * 1e3,
                median(start) * 1e3);
  }
  std::printf("(images: image frames sent, paced to what a terminal takes in; bytes/frame: all bytes over the\n"
              " %zu frames the farewell draws; start: from start to the first frame, which waits for no\n"
              " answer: blocks at once, pixels once the answers are in)\n",
              frames.size());
  return 0;
}
