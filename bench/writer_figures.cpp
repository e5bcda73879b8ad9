// The screen writer by itself, on xterm-256color's terminfo entry: its
// time and bytes per frame for the frames a graphics drawing presents at
// up to 150 a second, one cell changed and the whole picture changed.
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"
#include "hosts/terminal/block_mapper.h"
#include "hosts/terminal/screen_writer.h"
// After the program's own headers: term.h defines `columns` and `lines`,
// which are taken back at once.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace bench {
namespace {

double wallClock() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

platform::terminal::Capabilities xtermCapabilities() {
  int error = 0;
  if (setupterm("xterm-256color", -1, &error) != OK) throw std::runtime_error("no terminfo entry xterm-256color");
  const int colours = tigetnum("colors");
  auto caps = platform::terminal::readCapabilities(platform::terminal::depthFor(colours > 0 ? colours : 0));
  del_curterm(cur_term);
  return caps;
}

// The frames given in turn, over and over, each update timed: the median
// of batches of a fifth of a second, and the bytes of a frame (the median
// over a batch's frames).
WriterFigure timeWriter(const std::string& what, const std::vector<platform::terminal::Frame>& frames) {
  platform::terminal::ScreenWriter writer(xtermCapabilities());
  // As on an xterm, which repeats every character right when the host
  // tries it.
  writer.useRepeats(platform::terminal::Repeats::All);
  writer.update(frames.back());
  std::vector<double> perFrame, bytes;
  std::size_t next = 0;
  for (int batch = 0; batch < 7; ++batch) {
    const double start = wallClock();
    int count = 0;
    do {
      bytes.push_back(static_cast<double>(writer.update(frames[next]).size()));
      next = (next + 1) % frames.size();
      ++count;
    } while (wallClock() - start < 0.2);
    perFrame.push_back((wallClock() - start) / count);
  }
  const auto& f = frames.front();
  return {what, f.columns(), f.rows(), median(perFrame), median(bytes)};
}

}  // namespace

std::vector<WriterFigure> measureWriter(const platform::DisplayMemory& first, const platform::DisplayMemory& second) {
  std::vector<WriterFigure> figures;
  for (const auto& [w, h] : {std::pair{80, 25}, std::pair{240, 75}}) {
    const auto a = platform::terminal::mapGraphics(first, w, h);
    const auto b = platform::terminal::mapGraphics(second, w, h);
    auto touched = a;
    auto& cell = touched.at(w / 2, h / 2);
    cell.glyph = cell.glyph == U'█' ? U' ' : U'█';
    figures.push_back(timeWriter("one cell changed", {a, touched}));
    figures.push_back(timeWriter("picture to picture", {a, b}));
  }
  return figures;
}

}  // namespace bench
