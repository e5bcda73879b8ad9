// runabench: the real program in a pseudo-terminal (xterm-256color, 80 x 25),
// driven through the menu, a topic and the help. For each action it reports
// the bytes written to the terminal and the time from the key to the last
// byte before the output falls quiet, beside the same figures for the naive
// build of the host that draws the whole screen for every frame; and the
// processor time used while the menu stands idle.
//
//   runabench [--idle SECONDS] [--type TERM] [--columns N --rows N]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/utsname.h>
#include <vector>

#include "harness.h"
#include "platform/terminal/key_decoder.h"

namespace {

using e2e::Terminal;
using e2e::TerminalOptions;

struct Sample {
  double bytes = 0;
  double seconds = 0;
};

struct Figure {
  std::vector<Sample> samples;
  double bytes() const { return median([](const Sample& s) { return s.bytes; }); }
  double seconds() const { return median([](const Sample& s) { return s.seconds; }); }
  double worstSeconds() const {
    double w = 0;
    for (const auto& s : samples) w = std::max(w, s.seconds);
    return w;
  }

 private:
  double median(const std::function<double(const Sample&)>& of) const {
    if (samples.empty()) return NAN;
    std::vector<double> v;
    for (const auto& s : samples) v.push_back(of(s));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

struct Run {
  std::map<std::string, Figure> actions;
  double startToFirstFrame = NAN, startToMenu = NAN;
  double idleCpu = NAN, idleSeconds = 0;
  long peakKilobytes = 0;
  double totalCpu = NAN;
};

// The bar's entry (1..16) on the 80 x 25 menu, 0 when there is none.
int barEntry(const Terminal& t) {
  int entry = 0;
  for (int i = 1; i <= 16; ++i)
    if (t.cell(6 + i - 1, 23).background == 1) {
      if (entry != 0) return 0;
      entry = i;
    }
  return entry;
}

bool menuShown(const Terminal& t) { return t.contains(U"-вверх/вниз") && barEntry(t) != 0; }
bool topicShown(const Terminal& t) { return t.contains(U"-печать"); }
bool helpShown(const Terminal& t) { return t.contains(U"-движение по тексту") && !t.contains(U"-печать"); }

constexpr double kQuiet = 0.06;
constexpr char kF1[] = "\x1bOP";
constexpr char kF10[] = "\x1b[21~";

// One key and what it brings: the bytes until the terminal is quiet and
// the time from the key to the last of them.
Sample act(Terminal& t, const std::string& keys, const std::function<bool()>& done) {
  t.settle(kQuiet);
  const std::size_t before = t.bytesRead();
  const double start = e2e::seconds();
  t.send(keys);
  if (!t.waitUntil(done, 10)) {
    std::fprintf(stderr, "runabench: the screen did not come after a key:\n%s", t.dump().c_str());
    std::exit(1);
  }
  t.settle(kQuiet);
  Sample s;
  s.bytes = static_cast<double>(t.bytesRead() - before);
  s.seconds = t.bytesRead() > before ? t.lastOutputAt() - start : 0;
  return s;
}

// Processor time of a running process so far, from /proc (clock ticks).
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return NAN;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) {
      stime = std::stod(field);
      break;
    }
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The same in nanoseconds where the kernel keeps scheduler statistics.
std::optional<double> cpuSecondsFine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (!(in >> ns)) return std::nullopt;
  return ns * 1e-9;
}

Run measure(const std::filesystem::path& program, const TerminalOptions& base, double idle) {
  Run run;
  TerminalOptions options = base;
  options.program = program;
  const double spawned = e2e::seconds();
  Terminal t(options);
  t.waitUntil([&] { return t.bytesRead() > 0; }, 10);
  run.startToFirstFrame = t.lastOutputAt() - spawned;
  if (!t.reachMenu()) {
    std::fprintf(stderr, "runabench: %s never showed the menu:\n%s", program.c_str(), t.dump().c_str());
    std::exit(1);
  }
  t.waitUntil([&] { return menuShown(t); }, 10);
  run.startToMenu = e2e::seconds() - spawned;

  // The bar down through the menu and back up.
  Figure& bar = run.actions["menu bar move"];
  for (int i = 2; i <= 16; ++i) bar.samples.push_back(act(t, "\x1b[B", [&] { return barEntry(t) == i; }));
  for (int i = 15; i >= 1; --i) bar.samples.push_back(act(t, "\x1b[A", [&] { return barEntry(t) == i; }));

  // The help over the menu and back. F10 closes it as Esc does, without
  // the wait that tells a lone Esc from the start of a sequence.
  for (int i = 0; i < 5; ++i) {
    run.actions["help open"].samples.push_back(act(t, kF1, [&] { return helpShown(t); }));
    run.actions["help close"].samples.push_back(act(t, kF10, [&] { return menuShown(t); }));
  }
  for (int i = 0; i < 3; ++i) {
    act(t, kF1, [&] { return helpShown(t); });
    run.actions["help close, Esc"].samples.push_back(act(t, "\x1b", [&] { return menuShown(t); }));
  }

  // A topic: open it, scroll, and back to the rebuilt menu.
  for (int i = 0; i < 5; ++i) {
    run.actions["topic open"].samples.push_back(act(t, "\r", [&] { return topicShown(t); }));
    for (int k = 0; k < 6; ++k) {
      const std::size_t before = t.bytesRead();
      run.actions["topic line down"].samples.push_back(act(t, "\x1b[B", [&] { return t.bytesRead() > before; }));
    }
    for (int k = 0; k < 3; ++k) {
      const std::size_t before = t.bytesRead();
      run.actions["topic PgDn"].samples.push_back(act(t, "\x1b[6~", [&] { return t.bytesRead() > before; }));
    }
    run.actions["menu rebuild"].samples.push_back(act(t, kF10, [&] { return menuShown(t); }));
  }

  // Idle in the menu.
  t.settle(0.2);
  const auto fineBefore = cpuSecondsFine(t.pid());
  const double coarseBefore = cpuSeconds(t.pid());
  const double idleStart = e2e::seconds();
  // Nothing to read, nothing sent: the wait only watches the terminal.
  t.waitUntil([] { return false; }, idle);
  run.idleSeconds = e2e::seconds() - idleStart;
  const auto fineAfter = cpuSecondsFine(t.pid());
  const double used = fineBefore && fineAfter ? *fineAfter - *fineBefore : cpuSeconds(t.pid()) - coarseBefore;
  run.idleCpu = used / run.idleSeconds;

  // The farewell picture, drawn until it waits for its key.
  {
    Figure& farewell = run.actions["farewell picture"];
    t.settle(kQuiet);
    const std::size_t before = t.bytesRead();
    const double start = e2e::seconds();
    t.send("\x1b");
    // Its frames follow at most 150 a second, with short pauses between:
    // quiet for half a second means it has finished drawing.
    t.waitUntil([&] { return !t.alternateScreen() || t.bytesRead() > before; }, 10);
    t.settle(0.5, 20);
    farewell.samples.push_back({static_cast<double>(t.bytesRead() - before), t.lastOutputAt() - start});
  }
  std::optional<int> status;
  for (int i = 0; i < 20 && !status; ++i) {
    t.send(" ");
    status = t.waitExit(0.5);
  }
  if (status) {
    run.peakKilobytes = t.usage().ru_maxrss;
    run.totalCpu = static_cast<double>(t.usage().ru_utime.tv_sec + t.usage().ru_stime.tv_sec) +
                   static_cast<double>(t.usage().ru_utime.tv_usec + t.usage().ru_stime.tv_usec) * 1e-6;
  }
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

std::string ratio(double naive, double host) {
  if (!(host > 0) || std::isnan(naive)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", naive / host);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  double idle = 10;
  TerminalOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--idle" && i + 1 < argc) idle = std::atof(argv[++i]);
    else if (a == "--type" && i + 1 < argc) options.type = argv[++i];
    else if (a == "--columns" && i + 1 < argc) options.columns = std::atoi(argv[++i]);
    else if (a == "--rows" && i + 1 < argc) options.rows = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: runabench [--idle SECONDS] [--type TERM] [--columns N --rows N]\n");
      return 2;
    }
  }
  if (options.columns != 80 || options.rows != 25) {
    std::fprintf(stderr, "runabench: the menu is read at 80 x 25 only\n");
    return 2;
  }

  std::printf("RUNA terminal benchmark: %s, %dx%d\n%s\n\n", options.type.c_str(), options.columns, options.rows,
              machine().c_str());
  std::fflush(stdout);
  const Run host = measure(RUNA_BINARY, options, idle);
  const Run naive = measure(RUNA_NAIVE_BINARY, options, idle);

  std::printf("%-20s %10s %10s %7s  %9s %9s %9s %7s\n", "action (median)", "bytes", "naive", "ratio", "ms", "worst ms",
              "naive ms", "ratio");
  const char* order[] = {"menu bar move", "menu rebuild", "help open", "help close", "help close, Esc",
                         "topic open", "topic line down", "topic PgDn", "farewell picture"};
  for (const char* name : order) {
    const Figure& h = host.actions.at(name);
    const Figure& n = naive.actions.at(name);
    std::printf("%-20s %10.0f %10.0f %7s  %9.2f %9.2f %9.2f %7s\n", name, h.bytes(), n.bytes(),
                ratio(n.bytes(), h.bytes()).c_str(), h.seconds() * 1e3, h.worstSeconds() * 1e3, n.seconds() * 1e3,
                ratio(n.seconds(), h.seconds()).c_str());
  }
  std::printf("(help close, Esc: a lone Esc counts once %.0f ms have passed without more bytes)\n",
              platform::terminal::KeyDecoder::kEscapeWait * 1e3);
  std::printf("\n%-30s %12s %12s %7s\n", "", "host", "naive", "ratio");
  std::printf("%-30s %11.2f%% %11.2f%% %7s\n", "idle processor (of one core)", host.idleCpu * 100, naive.idleCpu * 100,
              ratio(naive.idleCpu, host.idleCpu).c_str());
  std::printf("%-30s %10.1fms %10.1fms\n", "start to first frame", host.startToFirstFrame * 1e3,
              naive.startToFirstFrame * 1e3);
  std::printf("%-30s %10.1fms %10.1fms\n", "start to the menu (keys)", host.startToMenu * 1e3,
              naive.startToMenu * 1e3);
  std::printf("%-30s %10ldKB %10ldKB\n", "peak memory", host.peakKilobytes, naive.peakKilobytes);
  std::printf("%-30s %10.3fs %10.3fs\n", "processor time, whole run", host.totalCpu, naive.totalCpu);

  // The goals the host is built to.
  const Figure& bar = host.actions.at("menu bar move");
  const Figure& rebuild = host.actions.at("menu rebuild");
  double worstLatency = 0;
  for (const auto& [name, figure] : host.actions)
    if (name != "farewell picture" && name != "help close, Esc")
      worstLatency = std::max(worstLatency, figure.seconds());
  auto goal = [](const char* what, bool met, const std::string& measured) {
    std::printf("  %-44s %-14s %s\n", what, measured.c_str(), met ? "met" : "MISSED");
  };
  char text[64];
  std::printf("\nGoals\n");
  std::snprintf(text, sizeof text, "%.3f%%", host.idleCpu * 100);
  goal("idle in the menu below 0.5% of a core", host.idleCpu < 0.005, text);
  std::snprintf(text, sizeof text, "%.0f bytes", bar.bytes());
  goal("a bar move about 400 bytes or fewer", bar.bytes() <= 440, text);
  std::snprintf(text, sizeof text, "%.0f bytes", rebuild.bytes());
  goal("a whole menu rebuild under 6 KB", rebuild.bytes() < 6144, text);
  std::snprintf(text, sizeof text, "%.2f ms", worstLatency * 1e3);
  goal("key to quiet output under 5 ms (median)", worstLatency < 0.005, text);
  return 0;
}
