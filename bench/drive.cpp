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

std::u32string trimmed(std::u32string text) {
  const auto first = text.find_first_not_of(U' ');
  if (first == std::u32string::npos) return {};
  const auto last = text.find_last_not_of(U' ');
  return text.substr(first, last - first + 1);
}

}  // namespace bench
