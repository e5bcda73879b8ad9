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

namespace {

namespace fs = std::filesystem;
using namespace bench;

struct Goal {
  std::string what, measured;
  bool met;
};

std::string bytesText(double bytes) { return fixed(bytes, 0); }
std::string msText(double seconds) { return fixed(seconds * 1e3, 2); }

// The image benchmark, a program of its own built beside this one.
struct ImageFigures {
  bool present = false;
  std::string output;
  int status = 0;
};

ImageFigures runImageBenchmark() {
  ImageFigures images;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return images;
  const fs::path program = self.parent_path() / "runabench-images";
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
  std::optional<fs::path> markdown = fs::path(RUNA_SOURCE_DIR) / "docs" / "benchmarks.md";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--idle" && i + 1 < argc) setup.idleSeconds = std::atof(argv[++i]);
    else if (a == "--type" && i + 1 < argc) setup.type = argv[++i];
    else if (a == "--slow" && i + 1 < argc) setup.slowRate = std::atof(argv[++i]);
    else if (a == "--markdown" && i + 1 < argc) markdown = argv[++i];
    else if (a == "--no-markdown") markdown.reset();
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

  const TerminalRun host = measureTerminal(RUNA_BINARY, setup, true);
  const TerminalRun naive = measureTerminal(RUNA_NAIVE_BINARY, setup, false);
  const PeerRun less = measureLess(RUNA_LESS, setup);
  const HeadlessFigures headless = measureHeadless(RUNA_DATA_DIR);
  const ImageFigures images = runImageBenchmark();

  std::vector<Table> tables;
  std::vector<Goal> goals;

  // Per action in the terminal.
  {
    Table t;
    t.title = "Per action in the terminal (" + setup.type + ", 80 x 25, medians)";
    t.header = {"action", "bytes", "naive bytes", "ratio", "ms", "worst ms", "naive ms", "ratio", "goal"};
    const struct {
      const char* name;
      const char* goal;
    } order[] = {{"menu bar move", "at most 150 bytes"}, {"menu rebuild", "under 6 KB"},
                 {"help open", ""},                   {"help close", ""},
                 {"help close, Esc", ""},             {"topic open", "under 1 ms"},
                 {"topic line down", "at most 180 bytes"}, {"topic PgDn", "under 4 KB"}};
    for (const auto& [name, goal] : order) {
      const Figure& h = host.actions.at(name);
      const Figure& n = naive.actions.at(name);
      t.rows.push_back({name, bytesText(h.bytes()), bytesText(n.bytes()), ratio(n.bytes(), h.bytes()),
                        msText(h.seconds()), msText(h.worstSeconds()), msText(n.seconds()),
                        ratio(n.seconds(), h.seconds()), goal});
    }
    t.rows.push_back({"topic of 9999 lines, open", bytesText(host.bigTopic.bytes()),
                      bytesText(naive.bigTopic.bytes()), ratio(naive.bigTopic.bytes(), host.bigTopic.bytes()),
                      msText(host.bigTopic.seconds()), msText(host.bigTopic.worstSeconds()),
                      msText(naive.bigTopic.seconds()), ratio(naive.bigTopic.seconds(), host.bigTopic.seconds()),
                      "under 3 ms"});
    t.rows.push_back({"help close, Esc (kitty keyboard)", bytesText(host.kittyEsc.bytes()),
                      bytesText(naive.kittyEsc.bytes()), ratio(naive.kittyEsc.bytes(), host.kittyEsc.bytes()),
                      msText(host.kittyEsc.seconds()), msText(host.kittyEsc.worstSeconds()),
                      msText(naive.kittyEsc.seconds()), ratio(naive.kittyEsc.seconds(), host.kittyEsc.seconds()),
                      "under 2 ms"});
    const Farewell& hf = host.farewell;
    const Farewell& nf = naive.farewell;
    t.rows.push_back({"farewell, whole picture", bytesText(hf.totalBytes()), bytesText(nf.totalBytes()),
                      ratio(nf.totalBytes(), hf.totalBytes()), msText(hf.seconds()), "", msText(nf.seconds()),
                      ratio(nf.seconds(), hf.seconds()), "paced: 1 to 2 s"});
    t.rows.push_back({"farewell, first frame", bytesText(hf.firstFrameBytes()), bytesText(nf.firstFrameBytes()),
                      ratio(nf.firstFrameBytes(), hf.firstFrameBytes()),
                      msText(hf.frames.empty() ? NAN : hf.frames.front().seconds), "",
                      msText(nf.frames.empty() ? NAN : nf.frames.front().seconds), "", ""});
    t.rows.push_back({"farewell, later frame", bytesText(hf.laterFrameMedianBytes()),
                      bytesText(nf.laterFrameMedianBytes()), ratio(nf.laterFrameMedianBytes(), hf.laterFrameMedianBytes()),
                      "", "", "", "", ""});
    t.rows.push_back({"farewell, per segment", fixed(hf.bytesPerSegment(), 1), fixed(nf.bytesPerSegment(), 1),
                      ratio(nf.bytesPerSegment(), hf.bytesPerSegment()), msText(hf.secondsPerSegment()), "",
                      msText(nf.secondsPerSegment()), "", "a few dozen bytes"});
    t.notes.push_back("Time is from the key to the last byte before the output falls quiet (60 ms).");
    t.notes.push_back("help close, Esc: a lone Esc counts once " +
                      fixed(platform::terminal::kEscapeWait * 1e3, 0) +
                      " ms have passed without more bytes; the other actions use keys that need no wait. With "
                      "kitty's keyboard protocol the terminal sends Esc as CSI 27 u once the program asks for it.");
    t.notes.push_back("farewell: " + std::to_string(hf.frames.size()) + " frames (naive " +
                      std::to_string(nf.frames.size()) + "); per segment is all after the first frame over the " +
                      std::to_string(Farewell::kSegments) + " segments.");
    tables.push_back(t);

    const double bar = host.actions.at("menu bar move").bytes();
    const double rebuild = host.actions.at("menu rebuild").bytes();
    const double line = host.actions.at("topic line down").bytes();
    const double page = host.actions.at("topic PgDn").bytes();
    double latency = 0;
    std::string slowest;
    for (const auto& [name, figure] : host.actions)
      if (name != "help close, Esc" && figure.seconds() > latency) {
        latency = figure.seconds();
        slowest = name;
      }
    goals.push_back({"a bar move in the menu: at most 150 bytes", bytesText(bar) + " bytes", bar <= 150});
    goals.push_back({"a whole menu rebuild under 6 KB", bytesText(rebuild) + " bytes", rebuild < 6144});
    goals.push_back({"key to quiet output under 5 ms", msText(latency) + " ms (" + slowest + ")", latency < 0.005});
    goals.push_back({"one line down in a topic: at most 180 bytes", bytesText(line) + " bytes", line <= 180});
    goals.push_back({"PgDn in a topic under 4 KB", bytesText(page) + " bytes", page < 4096});
    goals.push_back({"a topic of 9999 lines opens in under 3 ms (terminal)", msText(host.bigTopic.seconds()) + " ms",
                     host.bigTopic.seconds() < 0.003});
    const double topicOpen = host.actions.at("topic open").seconds();
    goals.push_back({"the first topic opens in under 1 ms", msText(topicOpen) + " ms", topicOpen < 0.001});
    goals.push_back({"Esc to quiet output under 2 ms (kitty keyboard)", msText(host.kittyEsc.seconds()) + " ms",
                     host.kittyEsc.seconds() < 0.002});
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
    t.rows.push_back({"start to first frame (median of 7)", msText(host.startToFirstFrame) + " ms",
                      msText(naive.startToFirstFrame) + " ms", ratio(naive.startToFirstFrame, host.startToFirstFrame),
                      "within 10 ms"});
    t.rows.push_back({"start to first frame, terminal silent (median of 7)", msText(host.silentFirstFrame) + " ms",
                      msText(naive.silentFirstFrame) + " ms", ratio(naive.silentFirstFrame, host.silentFirstFrame),
                      "within 10 ms"});
    t.rows.push_back({"start to the menu (keys at once)", msText(host.startToMenu) + " ms",
                      msText(naive.startToMenu) + " ms", ratio(naive.startToMenu, host.startToMenu), ""});
    t.rows.push_back({"peak memory (ru_maxrss)", std::to_string(host.peakKilobytes) + " KB",
                      std::to_string(naive.peakKilobytes) + " KB",
                      ratio(static_cast<double>(naive.peakKilobytes), static_cast<double>(host.peakKilobytes)), ""});
    t.rows.push_back({"processor time, whole run", fixed(host.totalCpu, 3) + " s", fixed(naive.totalCpu, 3) + " s",
                      ratio(naive.totalCpu, host.totalCpu), ""});
    t.notes.push_back("The whole run is the one measured above: the actions, the idle time and the farewell.");
    tables.push_back(t);
    goals.insert(goals.begin(), {"idle in the menu below 0.5 % of a core", percent(host.idleCpu, 3),
                                 host.idleCpu < 0.005});
    const double first = std::max(host.startToFirstFrame, host.silentFirstFrame);
    goals.push_back({"first frame within 10 ms, the terminal answering or not", msText(first) + " ms", first <= 0.010});
  }

  // Beside less.
  {
    Table t;
    t.title = "Beside less (the same topic text, the same pseudo-terminal, this run)";
    t.header = {"figure", "RUNA", "less", "less / RUNA", "goal"};
    if (!less.present) {
      t.notes.push_back(std::string("less is not installed here (") + RUNA_LESS +
                        "): scripts/install-deps.sh test installs it.");
    } else {
      const auto row = [&](const std::string& what, double ours, double theirs, const std::string& unit, int decimals,
                           double scale, const std::string& goal) {
        t.rows.push_back({what, fixed(ours * scale, decimals) + unit, fixed(theirs * scale, decimals) + unit,
                          ratio(theirs, ours), goal});
      };
      const Figure& open = host.actions.at("topic open");
      row("open the first topic (" + std::to_string(less.topicLines) + " lines), ms", open.seconds(), less.open.seconds(),
          " ms", 2, 1e3, "under 1 ms");
      row("open the first topic, bytes", open.bytes(), less.open.bytes(), "", 0, 1, "");
      row("open a topic of 9999 lines, ms", host.bigTopic.seconds(), less.bigOpen.seconds(), " ms", 2, 1e3,
          "under 3 ms, under less");
      row("open a topic of 9999 lines, bytes", host.bigTopic.bytes(), less.bigOpen.bytes(), "", 0, 1, "");
      const Figure& line = host.actions.at("topic line down");
      row("one line down, bytes", line.bytes(), less.lineDown.bytes(), "", 0, 1, "at most 180");
      row("one line down, ms", line.seconds(), less.lineDown.seconds(), " ms", 2, 1e3, "");
      const Figure& page = host.actions.at("topic PgDn");
      row("PgDn (RUNA 20 lines, less 24), bytes", page.bytes(), less.pageDown.bytes(), "", 0, 1, "");
      row("PgDn, ms", page.seconds(), less.pageDown.seconds(), " ms", 2, 1e3, "");
      row("Esc back (less: q), ms", host.actions.at("help close, Esc").seconds(), less.quit.seconds(), " ms", 2, 1e3,
          "");
      row("Esc back, kitty keyboard (less: q), ms", host.kittyEsc.seconds(), less.quit.seconds(), " ms", 2, 1e3,
          "under 2 ms");
      row("start to first frame, ms", host.startToFirstFrame, less.startToFirstFrame, " ms", 2, 1e3, "within 10 ms");
      row("start to first frame, terminal silent, ms", host.silentFirstFrame, less.startToFirstFrame, " ms", 2, 1e3,
          "within 10 ms");
      const std::string slow = std::to_string(kSlowKeys) + " x Down every " + fixed(kSlowInterval * 1e3, 0) +
                               " ms at " + fixed(setup.slowRate / 1000, 1) + " KB/s";
      row(slow + ", bytes", host.slow.bytes, less.slow.bytes, "", 0, 1, "no larger than less");
      row(slow + ", s", host.slow.seconds, less.slow.seconds, " s", 2, 1, "no slower than less");
      t.rows.push_back({slow + ", final screen the newest", host.slow.newest ? "yes" : "NO",
                        less.slow.newest ? "yes" : "NO", "", "always"});
      t.notes.push_back("less / RUNA: how many times less's figure is RUNA's (above 1: RUNA is ahead).");
      t.notes.push_back("less is started on the topic's text (UTF-8, trailing blanks dropped); its opening is from "
                        "its start to its first screen, quiet; RUNA's from the Enter in the menu.");
      t.notes.push_back("The slow line: from the first Down until the output has drained; the terminal takes in "
                        "the bytes in packets of 64 at the rate given.");
      goals.push_back({"a topic of 9999 lines opens faster than less", msText(host.bigTopic.seconds()) + " ms against " +
                                                                           msText(less.bigOpen.seconds()) + " ms",
                       host.bigTopic.seconds() < less.bigOpen.seconds()});
      goals.push_back({"the slow line: no larger than less",
                       bytesText(host.slow.bytes) + " bytes against " + bytesText(less.slow.bytes),
                       host.slow.bytes <= less.slow.bytes});
      goals.push_back({"the slow line: no slower than less",
                       fixed(host.slow.seconds, 2) + " s against " + fixed(less.slow.seconds, 2) + " s",
                       host.slow.seconds <= less.slow.seconds});
      goals.push_back({"the slow line: the final screen the newest", host.slow.newest ? "yes" : "no", host.slow.newest});
    }
    tables.push_back(t);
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
  std::printf("\n%s", asText(goalTable).c_str());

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
    out << asMarkdown(goalTable);
    if (!out) {
      std::fprintf(stderr, "runabench: cannot write %s\n", markdown->c_str());
      return 1;
    }
    std::printf("\nwritten to %s\n", markdown->c_str());
  }
  return 0;
}
