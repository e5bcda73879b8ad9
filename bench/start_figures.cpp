// The start to the first frame of the program, its naive build and the
// pagers, taken in turns: on a shared machine the load changes from one
// minute to the next, and starts measured minutes apart would compare the
// load rather than the programs. Each start is in a fresh directory that
// already holds what the program reads (RUNA's data files, the pagers'
// text), and the clock runs from the terminal's making to the first frame.
#include <filesystem>
#include <optional>
#include <vector>

#include "drive.h"
#include "figures.h"
#include "harness.h"
#include "image_terminal.h"
#include "tests/support/build_tree.h"
#include "tests/support/temp_dir.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using e2e::Terminal;
using e2e::TerminalOptions;

// RUNA stopped as soon as its first frame is in. The terminal is a
// scripted one, which (unlike libvterm) does not show the image query's
// text as if it were a frame; it answers as a plain terminal does, or not
// at all.
double programStart(const fs::path& program, const TerminalSetup& setup, const e2e::Profile& profile) {
  TerminalOptions options;
  options.program = program;
  options.type = setup.type;
  const auto received = e2e::script(options, profile);
  const runatest::TempDir directory("runabench-start");
  for (const char* name : {"runabaza.dat", "runalect.dat", "runahelp.dat"})
    fs::copy_file(runatest::dataDir() / name, directory.path() / name);
  options.directory = directory.path();
  const double began = e2e::seconds();
  Terminal t(options);
  return firstFrame(t, began);
}

double pagerStart(const Pager& pager, const TerminalSetup& setup, const fs::path& text) {
  TerminalOptions options = pagerOptions(pager, setup, text);
  options.directory = text.parent_path();
  const double began = e2e::seconds();
  Terminal t(options);
  return firstFrame(t, began);
}

}  // namespace

Starts measureStarts(const fs::path& host, const fs::path& naive, const std::vector<Pager>& pagers,
                     const TerminalSetup& setup) {
  const runatest::TempDir scratch("runabench-starts");
  const fs::path text = scratch.path() / "topic.txt";
  writeTopicText(runatest::dataDir(), 1, text);
  std::vector<double> hostPlain, hostSilent, naivePlain, naiveSilent;
  std::vector<std::vector<double>> pagerTimes(pagers.size());
  for (int round = 0; round < kStartRounds; ++round) {
    hostPlain.push_back(programStart(host, setup, e2e::plainTerminal()));
    for (std::size_t p = 0; p < pagers.size(); ++p)
      if (fs::exists(pagers[p].program)) pagerTimes[p].push_back(pagerStart(pagers[p], setup, text));
    hostSilent.push_back(programStart(host, setup, e2e::silentTerminal()));
    naivePlain.push_back(programStart(naive, setup, e2e::plainTerminal()));
    naiveSilent.push_back(programStart(naive, setup, e2e::silentTerminal()));
  }
  Starts s;
  s.host = median(hostPlain);
  s.hostSilent = median(hostSilent);
  s.naive = median(naivePlain);
  s.naiveSilent = median(naiveSilent);
  for (const auto& times : pagerTimes) s.pagers.push_back(times.empty() ? NAN : median(times));
  return s;
}

}  // namespace bench
