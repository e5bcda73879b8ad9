// The pager less beside the program: the same topic text, the same kind of
// pseudo-terminal, the same run. Each action is measured as the program's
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

namespace bench {
namespace {

namespace fs = std::filesystem;
using e2e::Terminal;
using e2e::TerminalOptions;

// less asks for the keypad's application mode, so the terminal sends the
// cursor keys in their SS3 form.
constexpr char kDown[] = "\x1bOB";
constexpr char kPgDn[] = "\x1b[6~";

TerminalOptions lessOptions(const fs::path& less, const TerminalSetup& setup, const fs::path& text) {
  TerminalOptions options;
  options.program = less;
  options.type = setup.type;
  options.withData = false;
  options.arguments = {text.string()};
  // UTF-8 text, as the program shows it; no history file, no settings
  // from the user's environment.
  options.environment = {"LC_ALL=C.UTF-8", "LESSHISTFILE=-", "LESS=", "LESSOPEN=", "LESSCLOSE="};
  return options;
}

// less started on `text` in a terminal whose directory already holds it.
struct Opened {
  std::unique_ptr<Terminal> terminal;
  Sample sample;
};

Opened openText(const fs::path& less, const TerminalSetup& setup, const fs::path& text, const std::string& first) {
  Opened o;
  const double spawned = e2e::seconds();
  o.terminal = std::make_unique<Terminal>(lessOptions(less, setup, text));
  Terminal& t = *o.terminal;
  const std::u32string want = trimmed(e2e::fromUtf8(first));
  if (!t.waitUntil([&] { return trimmed(t.row(0)) == want; }, 10)) giveUp("less did not show the text", t);
  t.settle(kQuiet);
  o.sample = {static_cast<double>(t.bytesRead()), t.lastOutputAt() - spawned};
  return o;
}

}  // namespace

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

PeerRun measureLess(const fs::path& less, const TerminalSetup& setup) {
  PeerRun run;
  if (!fs::exists(less)) return run;
  run.present = true;
  const runatest::TempDir scratch("runabench-less");
  const fs::path& dir = scratch.path();
  const fs::path text = dir / "topic.txt", big = dir / "big.txt";
  const auto lines = writeTopicText(RUNA_DATA_DIR, 1, text);
  run.topicLines = static_cast<int>(lines.size());
  writeBigTopicData(RUNA_DATA_DIR, dir);
  const auto bigLines = writeTopicText(dir, 1, big);

  // As the program is driven: open, six lines down, three pages down,
  // leave; five times.
  for (int round = 0; round < 5; ++round) {
    Opened o = openText(less, setup, text, lines.front());
    Terminal& t = *o.terminal;
    run.open.samples.push_back(o.sample);
    for (int k = 0; k < 6; ++k) {
      const std::size_t before = t.bytesRead();
      run.lineDown.samples.push_back(act(t, kDown, [&] { return t.bytesRead() > before; }));
    }
    for (int k = 0; k < 3; ++k) {
      const std::size_t before = t.bytesRead();
      run.pageDown.samples.push_back(act(t, kPgDn, [&] { return t.bytesRead() > before; }));
    }
    run.quit.samples.push_back(act(t, "q", [&] { return !t.alternateScreen(); }));
  }
  for (int i = 0; i < 7; ++i) run.bigOpen.samples.push_back(openText(less, setup, big, bigLines.front()).sample);

  std::vector<double> starts;
  for (int i = 0; i < 7; ++i) {
    const double began = e2e::seconds();
    Terminal t(lessOptions(less, setup, text));
    starts.push_back(firstFrame(t, began));
  }
  run.startToFirstFrame = median(starts);

  {
    Opened o = openText(less, setup, text, lines.front());
    Terminal& t = *o.terminal;
    const std::u32string want = trimmed(e2e::fromUtf8(lines.at(kSlowKeys)));
    run.slow = slowLine(t, kDown, setup.slowRate, [&] {
      return t.waitUntil([&] { return trimmed(t.row(0)) == want; }, 0.5);
    });
  }
  return run;
}

}  // namespace bench
