// The program's own work without a terminal: a topic of 9999 lines opened
// on the headless host, the block mapper turning whole graphics frames
// into terminal cells, and the screen writer sending those cells.
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.h"
#include "figures.h"
#include "hosts/headless/headless_host.h"
#include "pc/machine.h"
#include "hosts/terminal/block_mapper.h"
#include "tests/support/temp_dir.h"
#include "tests/support/build_tree.h"

namespace bench {
namespace {

double wallClock() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The headless host, with the wall time at which each wait began and ended.
class TimedHost : public platform::HeadlessHost {
 public:
  struct Wait {
    bool forKey;
    double began, ended;
    std::size_t keysLeft;  // in the script, once the wait has ended
  };
  std::vector<Wait> waits;

  void waitInput(platform::Keyboard& keyboard, std::optional<double> deadline) override {
    const double began = wallClock();
    try {
      platform::HeadlessHost::waitInput(keyboard, deadline);
    } catch (const platform::Starved&) {
      waits.push_back({!deadline.has_value(), began, wallClock(), keysLeft()});
      throw;
    }
    waits.push_back({!deadline.has_value(), began, wallClock(), keysLeft()});
  }
};

// One run to the first topic's viewer: from the end of the menu's wait
// that took Enter to the start of the viewer's wait for a key.
double openFirstTopic(const std::filesystem::path& dir) {
  TimedHost host;
  for (const int key : {32, 32, 13}) host.keyOnWait(platform::charKey(static_cast<std::uint8_t>(key)));
  try {
    runa::run(host, dir);
  } catch (const platform::Starved&) {
  }
  // The wait that took the last key (Enter), and the next wait for a key:
  // the viewer's, where the run starved.
  const auto& w = host.waits;
  for (std::size_t i = 1; i < w.size(); ++i)
    if (w[i].keysLeft == 0 && w[i - 1].keysLeft == 1) {
      for (std::size_t j = i + 1; j < w.size(); ++j)
        if (w[j].forKey) return w[j].began - w[i].ended;
    }
  throw std::runtime_error("the headless run never reached the viewer");
}

platform::DisplayMemory lastKeyWait(const std::vector<int>& keys) {
  platform::HeadlessHost host;
  for (const int key : keys) host.keyOnWait(platform::charKey(static_cast<std::uint8_t>(key)));
  try {
    runa::run(host, runatest::dataDir());
  } catch (const platform::Starved&) {
  }
  for (auto it = host.snapshots.rbegin(); it != host.snapshots.rend(); ++it)
    if (it->forKey) return it->memory;
  throw std::runtime_error("the headless run never waited for a key");
}

// Seconds per call of the mapper: the median of batches of a fifth of a
// second each.
double timeMapping(const platform::DisplayMemory& memory, int columns, int rows) {
  std::vector<double> perFrame;
  std::size_t cells = 0;
  for (int batch = 0; batch < 7; ++batch) {
    const double start = wallClock();
    int frames = 0;
    do {
      cells += platform::terminal::mapGraphics(memory, columns, rows).cells().size();
      ++frames;
    } while (wallClock() - start < 0.2);
    perFrame.push_back((wallClock() - start) / frames);
  }
  if (cells == 0) throw std::runtime_error("the mapper gave no cells");
  return median(perFrame);
}

// A host that takes each frame and does nothing with it, so that only the
// machine's own work is timed.
class IdleHost : public platform::HeadlessHost {
 public:
  void present(const platform::DisplayMemory&, platform::Mode) override { ++presents; }
};

// Seconds per call of Machine::present, with one byte of the frame changed
// before each call or none: the median of batches of a fifth of a second.
double timePresent(platform::Mode mode, bool change) {
  IdleHost host;
  platform::Machine machine;
  machine.reset(host);
  machine.setMode(mode);
  machine.present();
  std::vector<double> perCall;
  int value = 0;
  for (int batch = 0; batch < 7; ++batch) {
    const double start = wallClock();
    int calls = 0;
    // A thousand calls between looks at the clock, which costs as much as
    // a call.
    do {
      for (int i = 0; i < 1000; ++i) {
        if (change) machine.poke(100, ++value & 0xFF);
        machine.present();
      }
      calls += 1000;
    } while (wallClock() - start < 0.2);
    perCall.push_back((wallClock() - start) / calls);
  }
  if (change && host.presents < 2) throw std::runtime_error("no frame was presented");
  return median(perCall);
}

}  // namespace

HeadlessFigures measureHeadless(const std::filesystem::path& data) {
  HeadlessFigures figures;
  {
    const runatest::TempDir dir("runabench");
    writeBigTopicData(data, dir.path());
    for (int i = 0; i < 15; ++i) figures.bigTopic.samples.push_back({0, openFirstTopic(dir.path())});
  }

  // The opening picture's last frame (its key not given) and the
  // farewell's (the menu left by Esc).
  const auto intro = lastKeyWait({});
  const auto farewell = lastKeyWait({' ', ' ', 27});
  for (const auto& [w, h] : {std::pair{80, 25}, std::pair{240, 75}}) {
    figures.mappings.push_back({"opening picture", w, h, timeMapping(intro, w, h)});
    figures.mappings.push_back({"farewell", w, h, timeMapping(farewell, w, h)});
  }
  figures.writing = measureWriter(intro, farewell);
  for (const auto mode : {platform::Mode::Text, platform::Mode::Graphics}) {
    const std::string name = mode == platform::Mode::Text ? "text" : "graphics";
    figures.presenting.push_back({name + " frame, one byte changed", timePresent(mode, true)});
    figures.presenting.push_back({name + " frame, nothing changed", timePresent(mode, false)});
  }
  return figures;
}

}  // namespace bench
