// runabench: every benchmark of the program, in one table.
//
// The real program in a pseudo-terminal (80 x 25) is driven through the
// menu, a topic, the help and the farewell picture, and so is the naive
// build of its host, which draws the whole screen for every frame; each
// figure stands beside the naive one as a ratio, both measured in this
// run. Then the program's own work on the headless host, the block mapper
// by itself, and the image benchmark when it has been built. The table
// goes to standard output and, with the machine it was measured on, to
// docs/benchmarks.md.
//
// Beside them stands the pager less on the same topic text in the same
// kind of pseudo-terminal, in the same run, and the slow line: Down pressed
// every 10 ms while the terminal takes in 6.4 KB a second (--slow sets the
// rate).
//
//   runabench [--idle SECONDS] [--type TERM] [--slow BYTES_PER_SECOND]
//             [--markdown FILE | --no-markdown]
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "figures.h"
#include "hosts/terminal/key_decoder.h"
#include "report.h"
#include "tests/support/build_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace bench;

struct Goal {
  std::string what, measured;
  bool met;
};

std::string bytesText(double bytes) { return fixed(bytes, 0); }
std::string msText(double seconds) { return fixed(seconds * 1e3, 2); }

// A benchmark that is a program of its own built beside this one (the
// images, the arrival of a key's sequence after its Esc): what it printed.
struct ImageFigures {
  bool present = false;
  std::string output;
  int status = 0;
};

ImageFigures runCompanion(const char* name) {
  ImageFigures images;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return images;
  const fs::path program = self.parent_path() / name;
  if (!fs::exists(program)) return images;
  images.present = true;
  const std::string command = "'" + program.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return images;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) images.output.append(buffer, n);
  const int status = ::pclose(pipe.release());
  images.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return images;
}

std::string summary(const std::vector<Goal>& goals) {
  int met = 0;
  for (const auto& g : goals) met += g.met ? 1 : 0;
  return std::to_string(met) + " of " + std::to_string(goals.size()) + " goals met";
}

}  // namespace

int main(int argc, char** argv) {
  TerminalSetup setup;
  std::optional<fs::path> markdown = runatest::sourceDir() / "docs" / "benchmarks.md";
  std::optional<fs::path> readme = runatest::sourceDir() / "README.md";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--idle" && i + 1 < argc) setup.idleSeconds = std::atof(argv[++i]);
    else if (a == "--type" && i + 1 < argc) setup.type = argv[++i];
    else if (a == "--slow" && i + 1 < argc) setup.slowRate = std::atof(argv[++i]);
    else if (a == "--markdown" && i + 1 < argc) markdown = argv[++i];
    else if (a == "--no-markdown") {
      markdown.reset();
      readme.reset();
    }
    else {
      std::fprintf(stderr, "usage: runabench [--idle SECONDS] [--type TERM] [--slow BYTES_PER_SECOND] [--markdown FILE | --no-markdown]\n");
      return 2;
    }
  }

  const auto machine = describeMachine();
  std::printf("RUNA benchmarks: %s, 80x25\n", setup.type.c_str());
  for (const auto& [label, value] : machine) std::printf("  %-10s %s\n", label.c_str(), value.c_str());
  std::printf("\nmeasuring: the program in the terminal, its naive build, the headless host, the mapper...\n\n");
  std::fflush(stdout);

  TerminalRun host = measureTerminal(runatest::built("runa"), setup, true);
  TerminalRun naive = measureTerminal(runatest::built("runa-naive"), setup, false);
  const std::vector<RepeatRun> repeats = measureRepeats(runatest::built("runa"), setup);
  PeerRun less = measurePager(lessPager(), setup);
  PeerRun most = measurePager(mostPager(), setup);
  {
    const Starts starts =
        measureStarts(runatest::built("runa"), runatest::built("runa-naive"), {lessPager(), mostPager()}, setup);
    host.startToFirstFrame = starts.host;
    host.silentFirstFrame = starts.hostSilent;
    naive.startToFirstFrame = starts.naive;
    naive.silentFirstFrame = starts.naiveSilent;
    less.startToFirstFrame = starts.pagers[0];
    most.startToFirstFrame = starts.pagers[1];
  }
  const HeadlessFigures headless = measureHeadless(runatest::dataDir());
  const SearchFigures searching = measureSearch(runatest::dataDir());
  const ImageFigures images = runCompanion("runabench-images");
  const ImageFigures arrival = runCompanion("runabench-esc");

  std::vector<Table> tables;
  std::vector<Goal> goals;
  const Figure hostLine = lineFigure(host.lineDown), naiveLine = lineFigure(naive.lineDown);
  const Figure lessLine = lineFigure(less.lineDown), mostLine = lineFigure(most.lineDown);

  // Per action in the terminal.
  {
    Table t;
    t.title = "Per action in the terminal (" + setup.type + ", 80 x 25, medians)";
    t.header = {"action", "samples", "bytes", "worst bytes", "naive bytes", "ratio", "ms", "worst ms", "naive ms",
                "goal"};
    const auto row = [&](const std::string& name, const Figure& h, const Figure& n, const std::string& goal) {
      t.rows.push_back({name, std::to_string(h.samples.size()), bytesText(h.bytes()), bytesText(h.worstBytes()),
                        bytesText(n.bytes()), ratio(n.bytes(), h.bytes()), msText(h.seconds()),
                        msText(h.worstSeconds()), msText(n.seconds()), goal});
    };
    const struct {
      const char* name;
      const char* goal;
    } order[] = {{"menu bar move", "at most 120 bytes"}, {"menu rebuild", "at most 2000 bytes"},
                 {"help open", ""},                   {"help close", ""},
                 {"help close, Esc", "at most 12 ms"},  {"topic open", "bytes no more than less"},
                 {"topic PgDn", "under 4 KB"}};
    for (const auto& [name, goal] : order) row(name, host.actions.at(name), naive.actions.at(name), goal);
    row("topic line down", hostLine, naiveLine, "within 1.1 x less; at most 0.25 ms");
    row("resize 80 x 25 -> " + std::to_string(kResizeColumns) + " x " + std::to_string(kResizeRows) + " in a topic",
        host.resize, naive.resize, "at most 2800 bytes");
    row("topic of 9999 lines, open", host.bigTopic, naive.bigTopic, "under 3 ms");
    row("help close, Esc (kitty keyboard)", host.kittyEsc, naive.kittyEsc, "under 2 ms");
    const Farewell& hf = host.farewell;
    const Farewell& nf = naive.farewell;
    t.rows.push_back({"farewell, whole picture", "1", bytesText(hf.totalBytes()), "", bytesText(nf.totalBytes()),
                      ratio(nf.totalBytes(), hf.totalBytes()), msText(hf.seconds()), "", msText(nf.seconds()),
                      "paced: 1 to 2 s"});
    t.rows.push_back({"farewell, first frame", "1", bytesText(hf.firstFrameBytes()), "",
                      bytesText(nf.firstFrameBytes()), ratio(nf.firstFrameBytes(), hf.firstFrameBytes()),
                      msText(hf.frames.empty() ? NAN : hf.frames.front().seconds), "",
                      msText(nf.frames.empty() ? NAN : nf.frames.front().seconds), ""});
    t.rows.push_back({"farewell, later frame", std::to_string(hf.frames.size() > 0 ? hf.frames.size() - 1 : 0),
                      bytesText(hf.laterFrameMedianBytes()), "", bytesText(nf.laterFrameMedianBytes()),
                      ratio(nf.laterFrameMedianBytes(), hf.laterFrameMedianBytes()), "", "", "", ""});
    t.rows.push_back({"farewell, per segment", "", fixed(hf.bytesPerSegment(), 1), "", fixed(nf.bytesPerSegment(), 1),
                      ratio(nf.bytesPerSegment(), hf.bytesPerSegment()), msText(hf.secondsPerSegment()), "",
                      msText(nf.secondsPerSegment()), "a few dozen bytes"});
    t.notes.push_back("Time is from the key to the last byte before the output falls quiet (60 ms).");
    t.notes.push_back("menu bar move: the bar down over all 16 entries and back up. topic line down: each line " +
                      std::to_string(kFirstLine) + " to " + std::to_string(kLastLine) +
                      " of topics 1 and 3 as it comes in at the bottom of the window.");
    t.notes.push_back("help close, Esc: a lone Esc counts once " +
                      fixed(platform::terminal::kEscapeWait * 1e3, 0) +
                      " ms have passed without more bytes (the rest of a key's sequence comes with its Esc: see "
                      "runabench-esc below); the other actions use keys that need no wait. With "
                      "kitty's keyboard protocol the terminal sends Esc as CSI 27 u once the program asks for it.");
    t.notes.push_back("farewell: " + std::to_string(hf.frames.size()) + " frames (naive " +
                      std::to_string(nf.frames.size()) + "); per segment is all after the first frame over the " +
                      std::to_string(Farewell::kSegments) + " segments.");
    tables.push_back(t);

    const Figure& bar = host.actions.at("menu bar move");
    const Figure& rebuild = host.actions.at("menu rebuild");
    const Figure& page = host.actions.at("topic PgDn");
    double latency = 0;
    std::string slowest;
    for (const auto& [name, figure] : host.actions)
      if (name != "help close, Esc" && figure.seconds() > latency) {
        latency = figure.seconds();
        slowest = name;
      }
    goals.push_back({"a bar move in the menu: at most 120 bytes (median; worst)",
                     bytesText(bar.bytes()) + "; " + bytesText(bar.worstBytes()) + " bytes", bar.bytes() <= 120});
    goals.push_back({"the menu drawn again after a topic: at most 2000 bytes",
                     bytesText(rebuild.bytes()) + " bytes", rebuild.bytes() <= 2000});
    goals.push_back({"resize 80 x 25 -> 120 x 40 in a topic: at most 2800 bytes", bytesText(host.resize.bytes()) + " bytes",
                     host.resize.bytes() <= 2800});
    goals.push_back({"key to quiet output under 5 ms", msText(latency) + " ms (" + slowest + ")", latency < 0.005});
    goals.push_back({"one line down in a topic, key to quiet: at most 0.25 ms", msText(hostLine.seconds()) + " ms",
                     hostLine.seconds() <= 0.00025});
    goals.push_back({"PgDn in a topic under 4 KB", bytesText(page.bytes()) + " bytes", page.bytes() < 4096});
    goals.push_back({"a topic of 9999 lines opens in under 3 ms (terminal)", msText(host.bigTopic.seconds()) + " ms",
                     host.bigTopic.seconds() < 0.003});
    goals.push_back({"Esc to quiet output under 2 ms (kitty keyboard)", msText(host.kittyEsc.seconds()) + " ms",
                     host.kittyEsc.seconds() < 0.002});
    const Figure& esc = host.actions.at("help close, Esc");
    goals.push_back({"a lone Esc without kitty's keyboard protocol, key to quiet: at most 12 ms (median; worst)",
                     msText(esc.seconds()) + "; " + msText(esc.worstSeconds()) + " ms", esc.worstSeconds() <= 0.012});
  }

  // The program as a whole.
  {
    Table t;
    t.title = "The program as a whole";
    t.header = {"figure", "host", "naive", "ratio", "goal"};
    t.rows.push_back({"idle in the menu, processor (" + fixed(host.idleSeconds, 0) + " s)", percent(host.idleCpu, 3),
                      percent(naive.idleCpu, 3), ratio(naive.idleCpu, host.idleCpu), "under 0.5 % of a core"});
    t.rows.push_back({"idle in the menu, processor time used", fixed(host.idleCpuSeconds * 1e6, 0) + " µs",
                      fixed(naive.idleCpuSeconds * 1e6, 0) + " µs", ratio(naive.idleCpuSeconds, host.idleCpuSeconds),
                      ""});
    t.rows.push_back({"start to the menu (keys at once)", msText(host.startToMenu) + " ms",
                      msText(naive.startToMenu) + " ms", ratio(naive.startToMenu, host.startToMenu), ""});
    t.rows.push_back({"processor time, whole run", fixed(host.totalCpu, 3) + " s", fixed(naive.totalCpu, 3) + " s",
                      ratio(naive.totalCpu, host.totalCpu), ""});
    t.notes.push_back("The whole run is the one measured above: the actions, the idle time and the farewell.");
    tables.push_back(t);
    goals.insert(goals.begin(), {"idle in the menu below 0.5 % of a core", percent(host.idleCpu, 3),
                                 host.idleCpu < 0.005});
  }

  // Beside less and most.
  {
    Table t;
    t.title = "Beside less and most (the same texts, the same pseudo-terminal, this run)";
    t.header = {"figure", "RUNA", "naive", "less", "most", "goal"};
    const auto cell = [](const PeerRun& p, double v, int decimals, double scale, const std::string& unit) {
      return p.present ? fixed(v * scale, decimals) + unit : std::string("-");
    };
    const auto row = [&](const std::string& what, double ours, double yardstick, double lessValue, double mostValue,
                         int decimals, double scale, const std::string& unit, const std::string& goal) {
      t.rows.push_back({what, fixed(ours * scale, decimals) + unit,
                        std::isnan(yardstick) ? std::string() : fixed(yardstick * scale, decimals) + unit,
                        cell(less, lessValue, decimals, scale, unit), cell(most, mostValue, decimals, scale, unit),
                        goal});
    };
    const auto kb = [](long v) { return static_cast<double>(v); };
    const std::string lines = std::to_string(hostLine.samples.size()) + " lines";
    row("one line down, bytes, median of " + lines, hostLine.bytes(), naiveLine.bytes(), lessLine.bytes(),
        mostLine.bytes(), 0, 1, "", "within 1.1 x less");
    row("one line down, bytes, worst", hostLine.worstBytes(), naiveLine.worstBytes(), lessLine.worstBytes(),
        mostLine.worstBytes(), 0, 1, "", "within 1.1 x less");
    row("one line down, key to quiet, median", hostLine.seconds(), naiveLine.seconds(), lessLine.seconds(),
        mostLine.seconds(), 2, 1e3, " ms", "at most 0.25 ms");
    row("one line down, key to quiet, worst", hostLine.worstSeconds(), naiveLine.worstSeconds(),
        lessLine.worstSeconds(), mostLine.worstSeconds(), 2, 1e3, " ms", "");
    const Figure& open = host.actions.at("topic open");
    row("open the first topic (" + std::to_string(less.topicLines) + " lines), bytes", open.bytes(),
        naive.actions.at("topic open").bytes(), less.open.bytes(), most.open.bytes(), 0, 1, "", "no more than less");
    row("open the first topic, ms", open.seconds(), naive.actions.at("topic open").seconds(), less.open.seconds(),
        most.open.seconds(), 2, 1e3, " ms", "under 1 ms");
    row("open a topic of 9999 lines, bytes", host.bigTopic.bytes(), naive.bigTopic.bytes(), less.bigOpen.bytes(),
        most.bigOpen.bytes(), 0, 1, "", "");
    row("open a topic of 9999 lines, ms", host.bigTopic.seconds(), naive.bigTopic.seconds(), less.bigOpen.seconds(),
        most.bigOpen.seconds(), 2, 1e3, " ms", "under 3 ms, under less");
    row("PgDn (RUNA 20 lines, less 24, most 23), bytes", host.actions.at("topic PgDn").bytes(),
        naive.actions.at("topic PgDn").bytes(), less.pageDown.bytes(), most.pageDown.bytes(), 0, 1, "", "");
    row("resize 80 x 25 -> 120 x 40, bytes", host.resize.bytes(), naive.resize.bytes(), less.resize.bytes(),
        most.resize.bytes(), 0, 1, "", "at most 2800");
    row("resize 80 x 25 -> 120 x 40, ms", host.resize.seconds(), naive.resize.seconds(), less.resize.seconds(),
        most.resize.seconds(), 2, 1e3, " ms", "");
    row("start to first frame (median of " + std::to_string(kStartRounds) + ", in turns), ms", host.startToFirstFrame, naive.startToFirstFrame,
        less.startToFirstFrame, most.startToFirstFrame, 2, 1e3, " ms", "no later than less");
    row("start to first frame, terminal silent, ms", host.silentFirstFrame, naive.silentFirstFrame,
        less.startToFirstFrame, most.startToFirstFrame, 2, 1e3, " ms", "no later than less");
    row("peak resident memory, 80 x 25, KB", kb(host.memory.peak), kb(naive.memory.peak), kb(less.memory.peak),
        kb(most.memory.peak), 0, 1, "", "at most 3584 KB");
    row("peak resident memory, " + std::to_string(kLargeColumns) + " x " + std::to_string(kLargeRows) + ", KB",
        kb(host.memory.largePeak), kb(naive.memory.largePeak), kb(less.memory.largePeak), kb(most.memory.largePeak), 0,
        1, "", "");
    row("resident memory, back at 80 x 25, KB", kb(host.memory.afterShrink), kb(naive.memory.afterShrink),
        kb(less.memory.afterShrink), kb(most.memory.afterShrink), 0, 1, "", "given back: at most 3584 KB");
    row("Esc back (less, most: q), ms", host.actions.at("help close, Esc").seconds(),
        naive.actions.at("help close, Esc").seconds(), less.quit.seconds(), most.quit.seconds(), 2, 1e3, " ms",
        "at most 12 ms");
    row("Esc back, kitty keyboard (less, most: q), ms", host.kittyEsc.seconds(), naive.kittyEsc.seconds(),
        less.quit.seconds(), most.quit.seconds(), 2, 1e3, " ms", "under 2 ms");
    const std::string slow = std::to_string(kSlowKeys) + " x Down every " + fixed(kSlowInterval * 1e3, 0) + " ms at " +
                             fixed(setup.slowRate / 1000, 1) + " KB/s";
    row(slow + ", bytes", host.slow.bytes, NAN, less.slow.bytes, most.slow.bytes, 0, 1, "", "no larger than less");
    row(slow + ", s", host.slow.seconds, NAN, less.slow.seconds, most.slow.seconds, 2, 1, " s", "no slower than less");
    t.rows.push_back({slow + ", final screen the newest", host.slow.newest ? "yes" : "NO", "",
                      less.present ? (less.slow.newest ? "yes" : "NO") : "-",
                      most.present ? (most.slow.newest ? "yes" : "NO") : "-", "always"});
    for (const PeerRun* p : {&less, &most})
      if (!p->present)
        t.notes.push_back(p->name + " is not installed here: scripts/install-deps.sh test installs it.");
    t.notes.push_back("The pagers are started on each topic's text (UTF-8, trailing blanks dropped); one line down is "
                      "measured on the same lines for all (a line as it comes in at the bottom of each one's window), "
                      "an opening from the pager's start to its first screen, quiet, RUNA's from the Enter in the "
                      "menu. The starts are taken in turns (RUNA, the pagers, RUNA on a silent terminal, the naive build "
                      "on both), each from the pseudo-terminal's making to the first frame, in a directory that "
                      "holds what the program reads already (RUNA's data files, the pagers' text). Resident "
                      "memory is the kernel's count (ru_maxrss, VmHWM, VmRSS), shared libraries included.");
    t.notes.push_back("The slow line: from the first Down until the output has drained; the terminal takes in "
                      "the bytes in packets of 64 at the rate given.");
    tables.push_back(t);

    if (less.present) {
      goals.push_back({"one line down, bytes: median within 1.1 x less on the same lines",
                       bytesText(hostLine.bytes()) + " against " + bytesText(lessLine.bytes()),
                       hostLine.bytes() <= 1.1 * lessLine.bytes()});
      goals.push_back({"one line down, bytes: worst within 1.1 x less on the same lines",
                       bytesText(hostLine.worstBytes()) + " against " + bytesText(lessLine.worstBytes()),
                       hostLine.worstBytes() <= 1.1 * lessLine.worstBytes()});
      goals.push_back({"opening the first topic: no more bytes than less",
                       bytesText(open.bytes()) + " against " + bytesText(less.open.bytes()),
                       open.bytes() <= less.open.bytes()});
      goals.push_back({"start to the first frame no later than less (terminal answering; silent)",
                       msText(host.startToFirstFrame) + "; " + msText(host.silentFirstFrame) + " ms against " +
                           msText(less.startToFirstFrame) + " ms",
                       std::max(host.startToFirstFrame, host.silentFirstFrame) <= less.startToFirstFrame});
      goals.push_back({"a topic of 9999 lines opens faster than less",
                       msText(host.bigTopic.seconds()) + " ms against " + msText(less.bigOpen.seconds()) + " ms",
                       host.bigTopic.seconds() < less.bigOpen.seconds()});
      goals.push_back({"the slow line: no larger than less",
                       bytesText(host.slow.bytes) + " bytes against " + bytesText(less.slow.bytes),
                       host.slow.bytes <= less.slow.bytes});
      goals.push_back({"the slow line: no slower than less",
                       fixed(host.slow.seconds, 2) + " s against " + fixed(less.slow.seconds, 2) + " s",
                       host.slow.seconds <= less.slow.seconds});
    }
    goals.push_back({"the slow line: the final screen the newest", host.slow.newest ? "yes" : "no", host.slow.newest});
    goals.push_back({"peak resident memory at 80 x 25: at most 3.5 MB", std::to_string(host.memory.peak) + " KB",
                     host.memory.peak <= 3584});
    goals.push_back({"a large window's memory given back at 80 x 25: at most 3.5 MB resident",
                     std::to_string(host.memory.afterShrink) + " KB (" + std::to_string(host.memory.largePeak) +
                         " KB at " + std::to_string(kLargeColumns) + " x " + std::to_string(kLargeRows) + ")",
                     host.memory.afterShrink <= 3584});
  }

  // The README's summary: the figures of issue 24's goals, from this run.
  Table summaryTable;
  {
    Table& t = summaryTable;
    t.header = {"Figure", "RUNA", "less", "most", "naive host", "goal"};
    const auto peer = [](const PeerRun& p, const std::string& text) { return p.present ? text : std::string("-"); };
    const Figure& bar = host.actions.at("menu bar move");
    const Figure& rebuild = host.actions.at("menu rebuild");
    const Figure& open = host.actions.at("topic open");
    t.rows.push_back({"a bar move in the menu, bytes (median; worst, all 16 entries)",
                      bytesText(bar.bytes()) + "; " + bytesText(bar.worstBytes()), "", "",
                      bytesText(naive.actions.at("menu bar move").bytes()), "at most 120"});
    t.rows.push_back({"the menu drawn again after a topic, bytes", bytesText(rebuild.bytes()), "", "",
                      bytesText(naive.actions.at("menu rebuild").bytes()), "at most 2000"});
    t.rows.push_back({"opening the first topic, bytes", bytesText(open.bytes()), peer(less, bytesText(less.open.bytes())),
                      peer(most, bytesText(most.open.bytes())), bytesText(naive.actions.at("topic open").bytes()),
                      "no more than less"});
    t.rows.push_back({"one line down, bytes (median; worst, " + std::to_string(hostLine.samples.size()) + " lines)",
                      bytesText(hostLine.bytes()) + "; " + bytesText(hostLine.worstBytes()),
                      peer(less, bytesText(lessLine.bytes()) + "; " + bytesText(lessLine.worstBytes())),
                      peer(most, bytesText(mostLine.bytes()) + "; " + bytesText(mostLine.worstBytes())),
                      bytesText(naiveLine.bytes()) + "; " + bytesText(naiveLine.worstBytes()), "within 1.1 x less"});
    t.rows.push_back({"one line down, key to quiet output, ms", msText(hostLine.seconds()),
                      peer(less, msText(lessLine.seconds())), peer(most, msText(mostLine.seconds())),
                      msText(naiveLine.seconds()), "at most 0.25"});
    t.rows.push_back({"resize 80 x 25 -> 120 x 40 in a topic, bytes", bytesText(host.resize.bytes()),
                      peer(less, bytesText(less.resize.bytes())), peer(most, bytesText(most.resize.bytes())),
                      bytesText(naive.resize.bytes()), "at most 2800"});
    t.rows.push_back({"start to the first frame, ms", msText(host.startToFirstFrame),
                      peer(less, msText(less.startToFirstFrame)), peer(most, msText(most.startToFirstFrame)),
                      msText(naive.startToFirstFrame), "no later than less"});
    t.rows.push_back({"peak resident memory at 80 x 25, KB", std::to_string(host.memory.peak),
                      peer(less, std::to_string(less.memory.peak)), peer(most, std::to_string(most.memory.peak)),
                      std::to_string(naive.memory.peak), "at most 3584"});
    t.rows.push_back({"resident at 1000 x 500, then back at 80 x 25, KB",
                      std::to_string(host.memory.largePeak) + ", " + std::to_string(host.memory.afterShrink),
                      peer(less, std::to_string(less.memory.largePeak) + ", " + std::to_string(less.memory.afterShrink)),
                      peer(most, std::to_string(most.memory.largePeak) + ", " + std::to_string(most.memory.afterShrink)),
                      std::to_string(naive.memory.largePeak) + ", " + std::to_string(naive.memory.afterShrink),
                      "given back: at most 3584"});
    const Figure& esc = host.actions.at("help close, Esc");
    t.rows.push_back({"a lone Esc back, no kitty keyboard (less, most: q), ms (median; worst)",
                      msText(esc.seconds()) + "; " + msText(esc.worstSeconds()),
                      peer(less, msText(less.quit.seconds())), peer(most, msText(most.quit.seconds())),
                      msText(naive.actions.at("help close, Esc").seconds()), "at most 12"});
    t.rows.push_back({"Esc back, kitty's keyboard protocol (less, most: q), ms", msText(host.kittyEsc.seconds()),
                      peer(less, msText(less.quit.seconds())), peer(most, msText(most.quit.seconds())),
                      msText(naive.kittyEsc.seconds()), "under 2"});
    t.rows.push_back({"idle in the menu for " + fixed(host.idleSeconds, 0) + " s, processor", percent(host.idleCpu, 3), "",
                      "", percent(naive.idleCpu, 3), "under 0.5 % of a core"});
  }

  // Without a terminal.
  {
    Table t;
    t.title = "Without a terminal";
    t.header = {"figure", "ms", "goal"};
    t.rows.push_back({"topic of 9999 lines, open on the headless host", msText(headless.bigTopic.seconds()),
                      "under 3 ms"});
    for (const auto& m : headless.mappings)
      t.rows.push_back({"block mapper, " + m.picture + ", " + std::to_string(m.columns) + " x " +
                            std::to_string(m.rows) + ", per frame",
                        fixed(m.seconds * 1e3, 3), ""});
    t.notes.push_back("The naive build differs from the host only in what it sends to the terminal: these figures are "
                      "the same code in both and have no naive counterpart (the terminal figures above include the "
                      "mapper's time in every frame of the pictures).");
    tables.push_back(t);
    goals.push_back({"a topic of 9999 lines opens in under 3 ms (headless)", msText(headless.bigTopic.seconds()) + " ms",
                     headless.bigTopic.seconds() < 0.003});
  }

  // The search.
  {
    Table t;
    t.title = "The search, one query over all fifteen topics (the shipped texts)";
    t.header = {"query", "places", "µs, every place", "µs, the first " + std::to_string(SearchFigures::kFirst)};
    for (const auto& q : searching.queries)
      t.rows.push_back({q.text, std::to_string(q.found), fixed(q.seconds * 1e6, 1), fixed(q.firstFifty * 1e6, 1)});
    t.rows.push_back({"median of these", "", fixed(searching.medianSeconds() * 1e6, 1), ""});
    t.notes.push_back("The words of a query found by their beginnings, every place with its lines and the words "
                      "marked, in order; the first queries are ферритин as it is typed. Building the index (the "
                      "three data files read and every line cut into words) takes " +
                      fixed(searching.indexSeconds * 1e3, 2) + " ms, once per set of files.");
    tables.push_back(t);
    const auto* worst = searching.slowest();
    goals.push_back({"a query over all topics under 1 ms (the slowest of the set)",
                     (worst ? fixed(worst->seconds * 1e6, 1) + " µs (" + worst->text + ")" : std::string("-")),
                     worst != nullptr && worst->seconds < 0.001});
  }

  // What repeats save, by what the terminal repeats right.
  {
    Table t;
    t.title = "Repeats (REP), by what the terminal repeats right (" + setup.type + ", 80 x 25, median bytes)";
    t.header = {"terminal repeats", "topic open", "topic PgDn", "topic line down", "menu rebuild",
                "resize 80 x 25 -> 120 x 40"};
    for (const auto& r : repeats)
      t.rows.push_back({r.terminal, bytesText(r.topicOpen.bytes()), bytesText(r.pageDown.bytes()),
                        bytesText(r.lineDown.bytes()), bytesText(r.menuRebuild.bytes()),
                        bytesText(r.resize.bytes())});
    t.notes.push_back("The program asks the terminal at start whether it repeats a box line and a letter right, and "
                      "repeats only what it does. The terminals that drop repeats are libvterm with those repeats "
                      "taken out of the program's output, as tmux and screen drop them under xterm's entry; the last "
                      "also answers the terminal's kind as GNU screen does, and so gets blanks in colour written as "
                      "spaces, never erased. Line "
                      "down: lines " + std::to_string(kFirstLine) + " to " + std::to_string(kLastLine) +
                      " of topic " + std::to_string(kLineTopics[0]) + ".");
    tables.push_back(t);
  }

  // The screen writer by itself.
  {
    Table t;
    t.title = "The screen writer, per frame (xterm-256color)";
    t.header = {"frames", "bytes", "ms"};
    for (const auto& w : headless.writing)
      t.rows.push_back({w.what + ", " + std::to_string(w.columns) + " x " + std::to_string(w.rows), bytesText(w.bytes),
                        fixed(w.seconds * 1e3, 3)});
    t.notes.push_back("The block mapper's cells of the opening picture, one cell of them changed back and forth, and "
                      "the opening picture and the farewell in turn: the frames a drawing presents up to 150 times a "
                      "second.");
    tables.push_back(t);
  }

  // The machine's side of presenting a frame.
  {
    Table t;
    t.title = "Presenting a frame, the machine's side";
    t.header = {"figure", "µs per call"};
    for (const auto& p : headless.presenting) t.rows.push_back({p.what, fixed(p.seconds * 1e6, 3)});
    t.notes.push_back("Machine::present on a host that takes the frame and does nothing with it: whether the frame "
                      "changed (compared with the one presented last) and the handing over. Every wait presents "
                      "first; the terminal host's own work per frame is in the tables above.");
    tables.push_back(t);
  }

  // Images.
  Table imageTable;
  imageTable.title = "Images (runabench-images)";
  imageTable.header = {"figure"};
  if (!images.present) {
    imageTable.notes.push_back("runabench-images is not built here: no image figures in this run.");
  } else {
    std::size_t start = 0;
    while (start < images.output.size()) {
      const auto end = images.output.find('\n', start);
      imageTable.notes.push_back(images.output.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (images.status != 0) imageTable.notes.push_back("(runabench-images ended with status " + std::to_string(images.status) + ")");
  }

  Table goalTable;
  goalTable.title = "Goals";
  goalTable.header = {"goal", "measured", "result"};
  for (const auto& g : goals) goalTable.rows.push_back({g.what, g.measured, g.met ? "met" : "MISSED"});
  goalTable.notes.push_back(summary(goals) + ".");

  for (const auto& t : tables) std::printf("%s\n", asText(t).c_str());
  std::printf("%s\n", imageTable.title.c_str());
  for (const auto& line : imageTable.notes) std::printf("  %s\n", line.c_str());
  const std::string arrivalTitle = "A key's sequence after its Esc (runabench-esc)";
  std::printf("\n%s\n", arrivalTitle.c_str());
  std::printf("%s", arrival.present ? arrival.output.c_str() : "runabench-esc is not built here.\n");
  std::printf("\n%s", asText(goalTable).c_str());

  // The README's table between its markers, from this run.
  if (readme) {
    const std::string begin = "<!-- benchmark summary: written by make bench -->\n";
    const std::string end = "<!-- end of the benchmark summary -->";
    std::ifstream in(*readme);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto from = text.find(begin), to = text.find(end);
    if (from != std::string::npos && to != std::string::npos && to > from) {
      std::string table = asMarkdown(summaryTable);
      table = table.substr(table.find("|"));
      std::string processor;
      for (const auto& [label, value] : machine)
        if (label == "processor" || label == "cores") processor += (processor.empty() ? "" : ", ") + value;
      std::string body = "Measured by `make bench` on " + processor + ", " + summary(goals) + " (every figure and goal: [docs/benchmarks.md](docs/benchmarks.md)):\n\n" + table;
      while (!body.empty() && body.back() == '\n') body.pop_back();
      text.replace(from + begin.size(), to - from - begin.size(), body + "\n\n");
      std::ofstream out(*readme, std::ios::trunc);
      out << text;
      std::printf("\nthe summary written to %s\n", readme->c_str());
    }
  }

  if (markdown) {
    std::ofstream out(*markdown, std::ios::trunc);
    out << "# Benchmarks\n\n"
        << "Measured by `make bench` (the program `build/bench/runabench`), which runs every benchmark "
           "and prints this table. The program runs in a pseudo-terminal of 80 x 25 cells whose screen is "
           "read back through libvterm; the keys are the terminal's own byte sequences. Each terminal "
           "figure stands beside the same figure for the naive build of the host (`runa-naive`, which "
           "draws the whole screen for every frame), both measured in the same run, and beside the pager "
           "less on the same topic text in the same kind of pseudo-terminal, also in the same run.\n\n"
        << "## Machine\n\n";
    for (const auto& [label, value] : machine) out << "- " << label << ": " << value << "\n";
    out << "\n";
    for (const auto& t : tables) out << asMarkdown(t);
    out << "## " << imageTable.title << "\n\n";
    if (images.present) {
      out << "```\n";
      for (const auto& line : imageTable.notes) out << line << "\n";
      out << "```\n\n";
    } else {
      out << imageTable.notes.front() << "\n\n";
    }
    out << "## " << arrivalTitle << "\n\n";
    if (arrival.present) out << "```\n" << arrival.output << "```\n\n";
    else out << "runabench-esc is not built here.\n\n";
    out << asMarkdown(goalTable);
    if (!out) {
      std::fprintf(stderr, "runabench: cannot write %s\n", markdown->c_str());
      return 1;
    }
    std::printf("\nwritten to %s\n", markdown->c_str());
  }
  return 0;
}
