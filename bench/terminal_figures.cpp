// The program in a pseudo-terminal (80 x 25), driven through the menu, a
// topic, the help and the farewell picture; for each action the bytes
// written to the terminal and the time from the key to the last byte
// before the output falls quiet.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "drive.h"
#include "figures.h"
#include "harness.h"
#include "image_terminal.h"
#include "repeat_filter.h"
#include "tests/support/build_tree.h"

namespace bench {
namespace {

using e2e::Terminal;
using e2e::TerminalOptions;
using e2e::barEntry;

bool menuShown(const Terminal& t) { return t.contains(U"-вверх/вниз") && barEntry(t) != 0; }
bool topicShown(const Terminal& t) { return t.contains(U"-печать"); }
bool helpShown(const Terminal& t) { return t.contains(U"-движение по тексту") && !t.contains(U"-печать"); }

constexpr char kF1[] = "\x1bOP";
constexpr char kF10[] = "\x1b[21~";

// Past the opening picture to the menu, drawn whole: a run that never
// gets there has no figures to give.
void toMenu(Terminal& t) {
  if (!t.reachMenu() || !t.waitUntil([&] { return menuShown(t); }, 10)) giveUp("the menu never came", t);
}

TerminalOptions optionsFor(const std::filesystem::path& program, const TerminalSetup& setup) {
  TerminalOptions options;
  options.program = program;
  options.type = setup.type;
  return options;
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

// The same to the nanosecond, from the process's own processor clock.
std::optional<double> cpuSecondsFine(pid_t pid) {
  clockid_t clock{};
  if (::clock_getcpuclockid(pid, &clock) != 0) return std::nullopt;
  timespec ts{};
  if (::clock_gettime(clock, &ts) != 0) return std::nullopt;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The farewell picture from the key that leaves the menu until it waits
// for its own key: the bytes grouped into frames as they arrive.
Farewell drawFarewell(Terminal& t) {
  Farewell farewell;
  t.settle(kQuiet);
  std::size_t seen = t.bytesRead();
  const double start = e2e::seconds();
  double lastArrival = -1;
  // Bytes that arrive within a millisecond of each other are one frame;
  // frames come at most about 150 a second.
  auto take = [&] {
    if (t.bytesRead() == seen) return;
    const double at = t.lastOutputAt() - start;
    const double bytes = static_cast<double>(t.bytesRead() - seen);
    if (!farewell.frames.empty() && at - lastArrival < 0.001) {
      farewell.frames.back().bytes += bytes;
      farewell.frames.back().seconds = at;
    } else {
      farewell.frames.push_back({bytes, at});
    }
    lastArrival = at;
    seen = t.bytesRead();
  };
  t.send(kF10);
  // Drawn to its end once the output has been quiet for half a second.
  t.waitUntil(
      [&] {
        take();
        return !farewell.frames.empty() && e2e::seconds() - t.lastOutputAt() > 0.5;
      },
      30);
  return farewell;
}

// The help closed by Esc in a terminal that speaks kitty's keyboard
// protocol: Esc goes as that terminal sends it, in the form the program
// asked for (CSI 27 u once it has set the flag that tells Esc apart).
void measureKittyEsc(const std::filesystem::path& program, const TerminalSetup& setup, TerminalRun& run) {
  TerminalOptions options = optionsFor(program, setup);
  const auto received = e2e::script(options, e2e::keyboardTerminal());
  Terminal t(options);
  toMenu(t);
  for (int i = 0; i < 5; ++i) {
    act(t, kF1, [&] { return helpShown(t); });
    const std::string esc = (received->keyboardFlags() & 1) != 0 ? "\x1b[27u" : "\x1b";
    run.kittyEsc.samples.push_back(act(t, esc, [&] { return menuShown(t); }));
  }
}

// The first topic scrolled on a slow line; its final screen must show the
// topic from line kSlowKeys + 1.
void measureSlowLine(const std::filesystem::path& program, const TerminalSetup& setup, TerminalRun& run) {
  TerminalOptions options = optionsFor(program, setup);
  Terminal t(options);
  const auto lines = writeTopicText(t.directory(), 1, t.directory() / "topic.txt");
  toMenu(t);
  act(t, "\r", [&] { return topicShown(t); });
  const std::u32string want = e2e::fromUtf8(lines.at(kSlowKeys));
  run.slow = slowLine(t, "\x1b[B", setup.slowRate, [&] {
    return t.waitUntil([&] { return trimmed(t.row(2).substr(5, 69)) == trimmed(want); }, 0.5);
  });
}

// The window grown and shrunk in a topic.
void measureResize(const std::filesystem::path& program, const TerminalSetup& setup, TerminalRun& run) {
  TerminalOptions options = optionsFor(program, setup);
  Terminal t(options);
  toMenu(t);
  act(t, "\r", [&] { return topicShown(t); });
  run.resize = resizes(t, [](const Terminal& s) { return topicShown(s); });
}

// A topic in a window of the largest size drawn, then 80 x 25 again.
void measureLargeWindow(const std::filesystem::path& program, const TerminalSetup& setup, TerminalRun& run) {
  TerminalOptions options = optionsFor(program, setup);
  Terminal t(options);
  toMenu(t);
  act(t, "\r", [&] { return topicShown(t); });
  const long peak = run.memory.peak;
  run.memory = largeWindow(t, [](const Terminal& s) { return topicShown(s); });
  run.memory.peak = peak;
}

void measureBigTopic(const std::filesystem::path& program, TerminalRun& run) {
  TerminalOptions options;
  options.program = program;
  Terminal t(options);
  // The program reads its data files only when a topic is opened.
  writeBigTopicData(runatest::dataDir(), t.directory());
  toMenu(t);
  for (int i = 0; i < 7; ++i) {
    run.bigTopic.samples.push_back(act(t, "\r", [&] { return topicShown(t); }));
    act(t, kF10, [&] { return menuShown(t); });
  }
}

}  // namespace

std::vector<RepeatRun> measureRepeats(const std::filesystem::path& program, const TerminalSetup& setup) {
  std::vector<RepeatRun> runs;
  const struct {
    const char* terminal;
    int drops;  // 0: none, 1: those of characters beyond ASCII, 2: all, 3: all, and it says it is screen
  } kinds[] = {{"every character (libvterm, xterm)", 0},
               {"ASCII only (as tmux)", 1},
               {"none (as screen)", 2},
               {"none, and says it is GNU screen (no erase in colour)", 3}};
  for (const auto& kind : kinds) {
    RepeatRun run;
    run.terminal = kind.terminal;
    TerminalOptions options = optionsFor(program, setup);
    if (kind.drops == 3) options.tap = e2e::LikeScreen();
    else if (kind.drops > 0) options.tap = e2e::RepeatDropper(kind.drops == 1);
    Terminal t(options);
    toMenu(t);
    for (int i = 0; i < 5; ++i) {
      run.topicOpen.samples.push_back(act(t, "\r", [&] { return topicShown(t); }));
      for (int k = 0; k < 3; ++k) {
        const std::size_t before = t.bytesRead();
        run.pageDown.samples.push_back(act(t, "\x1b[6~", [&] { return t.bytesRead() > before; }));
      }
      run.menuRebuild.samples.push_back(act(t, kF10, [&] { return menuShown(t); }));
    }
    const int topic = kLineTopics[0];
    const auto lines = writeTopicText(t.directory(), topic, t.directory() / "lines.txt");
    while (barEntry(t) != topic) act(t, barEntry(t) < topic ? "\x1b[B" : "\x1b[A", [&] { return true; });
    act(t, "\r", [&] { return topicShown(t); });
    LineSamples samples;
    sampleLines(t, "\x1b[B", topic, lines, 20, 21, 5, 69, samples);
    run.lineDown = lineFigure(samples);
    run.resize = resizes(t, [](const Terminal& s) { return topicShown(s); });
    runs.push_back(std::move(run));
  }
  return runs;
}

TerminalRun measureTerminal(const std::filesystem::path& program, const TerminalSetup& setup, bool slow) {
  TerminalRun run;
  TerminalOptions options = optionsFor(program, setup);
  const double spawned = e2e::seconds();
  Terminal t(options);
  toMenu(t);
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
    for (int k = 0; k < 3; ++k) {
      const std::size_t before = t.bytesRead();
      run.actions["topic PgDn"].samples.push_back(act(t, "\x1b[6~", [&] { return t.bytesRead() > before; }));
    }
    run.actions["menu rebuild"].samples.push_back(act(t, kF10, [&] { return menuShown(t); }));
  }

  // One line down, line by line, in each of the sampled topics: the bar to
  // the topic, the topic opened, and Down until the lines have come in.
  for (const int topic : kLineTopics) {
    const auto lines = writeTopicText(t.directory(), topic, t.directory() / "lines.txt");
    while (barEntry(t) != topic) act(t, barEntry(t) < topic ? "\x1b[B" : "\x1b[A", [&] { return true; });
    act(t, "\r", [&] { return topicShown(t); });
    sampleLines(t, "\x1b[B", topic, lines, 20, 21, 5, 69, run.lineDown);
    run.actions["menu rebuild"].samples.push_back(act(t, kF10, [&] { return menuShown(t); }));
  }
  while (barEntry(t) != 1) act(t, "\x1b[A", [&] { return true; });

  // Idle in the menu: nothing sent, and the wait only watches the terminal.
  t.settle(0.2);
  const auto fineBefore = cpuSecondsFine(t.pid());
  const double coarseBefore = cpuSeconds(t.pid());
  const double idleStart = e2e::seconds();
  t.waitUntil([] { return false; }, setup.idleSeconds);
  run.idleSeconds = e2e::seconds() - idleStart;
  const auto fineAfter = cpuSecondsFine(t.pid());
  const double used = fineBefore && fineAfter ? *fineAfter - *fineBefore : cpuSeconds(t.pid()) - coarseBefore;
  run.idleCpuSeconds = used;
  run.idleCpu = used / run.idleSeconds;

  run.farewell = drawFarewell(t);
  // The kernel's peak for the program itself: ru_maxrss would count the
  // memory of the benchmark's own process before the program replaced it.
  run.memory.peak = residentPeak(t.pid());
  std::optional<int> status;
  for (int i = 0; i < 20 && !status; ++i) {
    t.send(" ");
    status = t.waitExit(0.5);
  }
  if (status) {
    const rusage& u = t.usage();
    run.totalCpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  }

  measureBigTopic(program, run);
  measureResize(program, setup, run);
  measureLargeWindow(program, setup, run);
  measureKittyEsc(program, setup, run);
  if (slow) measureSlowLine(program, setup, run);

  return run;
}

void writeBigTopicData(const std::filesystem::path& data, const std::filesystem::path& into) {
  namespace fs = std::filesystem;
  if (fs::absolute(data) != fs::absolute(into))
    fs::copy_file(data / "runahelp.dat", into / "runahelp.dat", fs::copy_options::overwrite_existing);
  // Fifteen index records: the first topic is lecture lines 1..9999, the
  // others a line each.
  std::ofstream index(into / "runabaza.dat", std::ios::binary | std::ios::trunc);
  index << "   1" << kBigTopicLines << "\r\n";
  for (int i = 2; i <= 15; ++i) index << "   1   1\r\n";
  std::ofstream lecture(into / "runalect.dat", std::ios::binary | std::ios::trunc);
  for (int line = 1; line <= kBigTopicLines; ++line) {
    std::string text = "  Line " + std::to_string(line) + " of the long topic: reference values and notes.";
    text.resize(69, ' ');
    lecture << text << "\r\n";
  }
}

}  // namespace bench
