#pragma once
// What the benchmark measures, as plain numbers: the program in a
// pseudo-terminal (per action, per picture frame, idle, start, memory),
// the program on the headless host, and the block mapper by itself.
#include <sys/types.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Sample {
  double bytes = 0;
  double seconds = 0;
};

// Several samples of one action; the figures are their medians.
struct Figure {
  std::vector<Sample> samples;
  double bytes() const;
  double seconds() const;
  double worstSeconds() const;
};

double median(std::vector<double> values);

// The farewell picture as the terminal receives it: its frames (the bytes
// that arrive together, at most about 150 a second).
struct Farewell {
  std::vector<Sample> frames;  // bytes, and the time from the key
  double totalBytes() const;
  double seconds() const;      // from the key to the last frame
  double firstFrameBytes() const;
  // The frames after the first, which only add segments to the line.
  double laterFrameMedianBytes() const;
  // Everything after the first frame, over the 247 segments.
  double bytesPerSegment() const;
  double secondsPerSegment() const;
  static constexpr int kSegments = 247;
};

struct TerminalRun {
  std::map<std::string, Figure> actions;
  Figure bigTopic;  // opening a topic of 9999 lines
  Farewell farewell;
  double startToFirstFrame = NAN, startToMenu = NAN;
  double idleCpu = NAN, idleCpuSeconds = NAN, idleSeconds = 0;
  long peakKilobytes = 0;
  double totalCpu = NAN;
};

struct TerminalSetup {
  std::string type = "xterm-256color";
  double idleSeconds = 10;
};

// One whole run of `program` in an 80 x 25 pseudo-terminal, and a second
// one on data with a topic of 9999 lines.
TerminalRun measureTerminal(const std::filesystem::path& program, const TerminalSetup& setup);

// The lines of the big topic, and the three data files holding it as
// topic 1 (the help file copied from `data`).
inline constexpr int kBigTopicLines = 9999;
void writeBigTopicData(const std::filesystem::path& data, const std::filesystem::path& into);

struct HeadlessFigures {
  // From the Enter that chooses the topic to the viewer's wait for a key:
  // the index read, 9999 records read, the window drawn.
  Figure bigTopic;
  // The block mapper, one whole graphics frame to terminal cells.
  struct Mapping {
    std::string picture;
    int columns = 0, rows = 0;
    double seconds = NAN;  // per frame
  };
  std::vector<Mapping> mappings;
};

HeadlessFigures measureHeadless(const std::filesystem::path& data);

}  // namespace bench
