#include "drive.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

void giveUp(const char* what, const e2e::Terminal& t) {
  std::fprintf(stderr, "runabench: %s:\n%s", what, t.dump().c_str());
  std::exit(1);
}

Sample act(e2e::Terminal& t, const std::string& keys, const std::function<bool()>& done) {
  t.settle(kQuiet);
  const std::size_t before = t.bytesRead();
  const double start = e2e::seconds();
  t.send(keys);
  if (!t.waitUntil(done, 10)) giveUp("the screen did not come after a key", t);
  t.settle(kQuiet);
  Sample s;
  s.bytes = static_cast<double>(t.bytesRead() - before);
  s.seconds = t.bytesRead() > before ? t.lastOutputAt() - start : 0;
  return s;
}

bool anyGlyph(const e2e::Terminal& t) {
  for (int r = 0; r < t.rows(); ++r)
    if (t.row(r).find_first_not_of(U' ') != std::u32string::npos) return true;
  return false;
}

double firstFrame(e2e::Terminal& t, double spawned) {
  if (!t.waitUntil([&] { return anyGlyph(t); }, 10)) giveUp("nothing was drawn", t);
  return t.lastOutputAt() - spawned;
}

SlowLink slowLine(e2e::Terminal& t, const std::string& down, double rate, const std::function<bool()>& newest) {
  t.settle(kQuiet);
  t.limitReading(rate);
  const std::size_t before = t.bytesRead();
  const double start = e2e::seconds();
  for (int i = 1; i <= kSlowKeys; ++i) {
    t.send(down);
    const double next = start + i * kSlowInterval;
    t.waitUntil([&] { return e2e::seconds() >= next; }, next - e2e::seconds());
  }
  // Drained once nothing has come for a while at the line's pace.
  t.settle(0.3, 120);
  t.limitReading(0);
  SlowLink s;
  s.bytes = static_cast<double>(t.bytesRead() - before);
  s.seconds = t.lastOutputAt() - start;
  s.newest = newest();
  return s;
}

void sampleLines(e2e::Terminal& t, const std::string& down, int topic, const std::vector<std::string>& lines,
                 int windowLines, int row, int column, int width, LineSamples& samples) {
  const auto shows = [&](int line) {
    return trimmed(t.row(row).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(width))) ==
           trimmed(e2e::fromUtf8(lines.at(static_cast<std::size_t>(line - 1))));
  };
  for (int line = windowLines + 1; line <= kLastLine; ++line) {
    const std::size_t before = t.bytesRead();
    const Sample s = act(t, down, [&] { return t.bytesRead() > before && shows(line); });
    if (line >= kFirstLine) samples[{topic, line}] = s;
  }
}

Figure resizes(e2e::Terminal& t, const std::function<bool(const e2e::Terminal&)>& drawn) {
  Figure f;
  for (int i = 0; i < 5; ++i) {
    t.settle(kQuiet);
    const std::size_t before = t.bytesRead();
    const double start = e2e::seconds();
    t.resize(kResizeColumns, kResizeRows);
    if (!t.waitUntil([&] { return t.bytesRead() > before && drawn(t); }, 10)) giveUp("nothing came after a resize", t);
    t.settle(kQuiet);
    f.samples.push_back({static_cast<double>(t.bytesRead() - before), t.lastOutputAt() - start});
    const std::size_t grown = t.bytesRead();
    t.resize(80, 25);
    t.waitUntil([&] { return t.bytesRead() > grown && drawn(t); }, 10);
  }
  t.settle(kQuiet);
  return f;
}

Memory largeWindow(e2e::Terminal& t, const std::function<bool(const e2e::Terminal&)>& drawn) {
  Memory m;
  t.settle(kQuiet);
  std::size_t before = t.bytesRead();
  t.resize(kLargeColumns, kLargeRows);
  if (!t.waitUntil([&] { return t.bytesRead() > before && drawn(t); }, 20)) giveUp("nothing came in a large window", t);
  t.settle(0.2);
  m.largePeak = residentPeak(t.pid());
  before = t.bytesRead();
  t.resize(80, 25);
  t.waitUntil([&] { return t.bytesRead() > before && drawn(t); }, 10);
  t.settle(0.2);
  m.afterShrink = resident(t.pid());
  return m;
}

std::u32string trimmed(std::u32string text) {
  const auto first = text.find_first_not_of(U' ');
  if (first == std::u32string::npos) return {};
  const auto last = text.find_last_not_of(U' ');
  return text.substr(first, last - first + 1);
}

}  // namespace bench
