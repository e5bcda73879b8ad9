// The pagers less and most beside the program: the same topic text, the
// same kind of pseudo-terminal, the same run. Each action is measured as the program's
// are, from the key to the last byte before the output falls quiet; an
// opening from the start of less until its first screen is quiet, which is
// what opening a text costs a user of less.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drive.h"
#include "figures.h"
#include "harness.h"
#include "pc/cp866.h"
#include "tests/support/temp_dir.h"
#include "texts/dataformat.h"
#include "tests/support/build_tree.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using e2e::Terminal;
using e2e::TerminalOptions;


// The pager started on `text` in a terminal whose directory already holds it.
struct Opened {
  std::unique_ptr<Terminal> terminal;
  Sample sample;
};

Opened openText(const Pager& pager, const TerminalSetup& setup, const fs::path& text, const std::string& first) {
  Opened o;
  const double spawned = e2e::seconds();
  o.terminal = std::make_unique<Terminal>(pagerOptions(pager, setup, text));
  Terminal& t = *o.terminal;
  const std::u32string want = trimmed(e2e::fromUtf8(first));
  if (!t.waitUntil([&] { return trimmed(t.row(0)) == want; }, 10)) giveUp("the pager did not show the text", t);
  t.settle(kQuiet);
  o.sample = {static_cast<double>(t.bytesRead()), t.lastOutputAt() - spawned};
  return o;
}

}  // namespace

TerminalOptions pagerOptions(const Pager& pager, const TerminalSetup& setup, const fs::path& text) {
  TerminalOptions options;
  options.program = pager.program;
  options.type = setup.type;
  options.withData = false;
  options.arguments = {text.string()};
  // UTF-8 text, as the program shows it; no history file, no settings
  // from the user's environment.
  options.environment = {"LC_ALL=C.UTF-8", "LESSHISTFILE=-", "LESS=", "LESSOPEN=", "LESSCLOSE=", "MOST_INITFILE="};
  return options;
}

std::vector<std::string> writeTopicText(const fs::path& data, int topic, const fs::path& file) {
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string index = read(data / runa::kIndexFile);
  const std::string lecture = read(data / runa::kLectureFile);
  const std::string_view record = std::string_view(index).substr(static_cast<std::size_t>(topic - 1) * runa::kIndexRecord);
  const long first = runa::numberfield(record.substr(0, runa::kNumberField)).value;
  const long last = runa::numberfield(record.substr(runa::kNumberField, runa::kNumberField)).value;
  std::vector<std::string> lines;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (long k = first; k <= last; ++k) {
    const auto at = static_cast<std::size_t>(k - 1) * runa::kTextRecord;
    const std::string_view field = at < lecture.size() ? std::string_view(lecture).substr(at, runa::kLineField) : "";
    std::string line;
    for (const char c : field) platform::cp866::appendUtf8(line, platform::cp866::glyph(static_cast<std::uint8_t>(c)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
    lines.push_back(line);
  }
  return lines;
}

Pager lessPager() {
  // less asks for the keypad's application mode, so the terminal sends the
  // cursor keys in their SS3 form.
  return {"less", RUNA_LESS, 24, "\x1bOB", "\x1b[6~"};
}

Pager mostPager() { return {"most", RUNA_MOST, 23, "\x1bOB", "\x1b[6~"}; }

PeerRun measurePager(const Pager& pager, const TerminalSetup& setup) {
  PeerRun run;
  run.name = pager.name;
  if (!fs::exists(pager.program)) return run;
  run.present = true;
  const runatest::TempDir scratch("runabench-" + pager.name);
  const fs::path& dir = scratch.path();
  const fs::path text = dir / "topic.txt", big = dir / "big.txt";
  const auto lines = writeTopicText(runatest::dataDir(), 1, text);
  run.topicLines = static_cast<int>(lines.size());
  writeBigTopicData(runatest::dataDir(), dir);
  const auto bigLines = writeTopicText(dir, 1, big);

  // As the program is driven: open, three pages down, leave; five times.
  for (int round = 0; round < 5; ++round) {
    Opened o = openText(pager, setup, text, lines.front());
    Terminal& t = *o.terminal;
    run.open.samples.push_back(o.sample);
    for (int k = 0; k < 3; ++k) {
      const std::size_t before = t.bytesRead();
      run.pageDown.samples.push_back(act(t, pager.pageDown, [&] { return t.bytesRead() > before; }));
    }
    run.quit.samples.push_back(act(t, "q", [&] { return !t.alternateScreen(); }));
  }
  for (int i = 0; i < 7; ++i) run.bigOpen.samples.push_back(openText(pager, setup, big, bigLines.front()).sample);

  // One line down over the same lines of the same topics as the program.
  for (const int topic : kLineTopics) {
    const fs::path file = dir / ("topic" + std::to_string(topic) + ".txt");
    const auto topicLines = writeTopicText(runatest::dataDir(), topic, file);
    Opened o = openText(pager, setup, file, topicLines.front());
    Terminal& t = *o.terminal;
    sampleLines(t, pager.down, topic, topicLines, pager.windowLines, pager.windowLines - 1, 0, 80, run.lineDown);
  }

  // The window grown and shrunk, in the text.
  {
    Opened o = openText(pager, setup, text, lines.front());
    run.resize = resizes(*o.terminal, [&](const Terminal& t) { return trimmed(t.row(0)) == trimmed(e2e::fromUtf8(lines.front())); });
  }

  // Resident memory: a session at 80 x 25, then a large window and back.
  {
    Opened o = openText(pager, setup, text, lines.front());
    Terminal& t = *o.terminal;
    act(t, pager.pageDown, [&] { return true; });
    const long peak = residentPeak(t.pid());
    run.memory = largeWindow(t, [&](const Terminal& s) { return s.row(0).find_first_not_of(U' ') != std::u32string::npos; });
    run.memory.peak = peak;
    t.send("q");
    t.waitExit(5);
  }

  {
    Opened o = openText(pager, setup, text, lines.front());
    Terminal& t = *o.terminal;
    const std::u32string want = trimmed(e2e::fromUtf8(lines.at(kSlowKeys)));
    run.slow = slowLine(t, pager.down, setup.slowRate, [&] {
      return t.waitUntil([&] { return trimmed(t.row(0)) == want; }, 0.5);
    });
  }
  return run;
}

}  // namespace bench
