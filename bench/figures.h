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

#include "pc/display_memory.h"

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
  double worstBytes() const;
  double worstSeconds() const;
};

// One line down in a topic, sampled line by line: the key that brings
// each line of a topic in at the bottom of the window, keyed by topic and
// line, so that programs whose windows differ in height are compared on
// the same lines.
using LineSamples = std::map<std::pair<int, int>, Sample>;
Figure lineFigure(const LineSamples& samples);
// The topics sampled, and the lines of each that come in (from 1).
inline constexpr int kLineTopics[] = {1, 3};
inline constexpr int kFirstLine = 25, kLastLine = 54;

// Resident memory, from the kernel's own count (kilobytes).
struct Memory {
  long peak = 0;         // the whole run at 80 x 25 (ru_maxrss)
  long largePeak = 0;    // the peak once the window is 1000 x 500
  long afterShrink = 0;  // resident once the window is 80 x 25 again
};
inline constexpr int kLargeColumns = 1000, kLargeRows = 500;
// What the kernel says of a running process: VmHWM, VmRSS (kilobytes).
long residentPeak(pid_t pid);
long resident(pid_t pid);

// The window grown from 80 x 25 to this size, the bytes until quiet.
inline constexpr int kResizeColumns = 120, kResizeRows = 40;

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

// A slow line (ssh over a poor link): the terminal takes in the output at
// a few kilobytes a second while Down is pressed again and again.
inline constexpr double kSlowRate = 6400;  // bytes a second
inline constexpr int kSlowKeys = 50;
inline constexpr double kSlowInterval = 0.010;

struct SlowLink {
  double bytes = NAN;    // from the first key until the output is done
  double seconds = NAN;  // from the first key to the last byte
  bool newest = false;   // the final screen is where the keys led
};

struct TerminalRun {
  std::map<std::string, Figure> actions;
  LineSamples lineDown;
  Figure resize;
  Memory memory;
  // The help closed by Esc on a terminal that speaks kitty's keyboard
  // protocol (Esc sent as that terminal sends it).
  Figure kittyEsc;
  // Start to the first frame when the terminal answers no query.
  double silentFirstFrame = NAN;
  SlowLink slow;
  Figure bigTopic;  // opening a topic of 9999 lines
  Farewell farewell;
  double startToFirstFrame = NAN, startToMenu = NAN;
  double idleCpu = NAN, idleCpuSeconds = NAN, idleSeconds = 0;
  double totalCpu = NAN;
};

struct TerminalSetup {
  std::string type = "xterm-256color";
  double idleSeconds = 10;
  double slowRate = kSlowRate;
};

// The bytes of the actions whose frames have runs of one glyph, on a
// terminal that repeats every character right (libvterm), one that
// repeats only ASCII characters (as tmux), one that repeats nothing (as
// screen) and one that also says it is GNU screen, and so gets no erase in
// colour: the last three are libvterm with the repeats they drop taken out.
struct RepeatRun {
  std::string terminal;
  Figure topicOpen, pageDown, menuRebuild, lineDown, resize;
};
std::vector<RepeatRun> measureRepeats(const std::filesystem::path& program, const TerminalSetup& setup);

// One whole run of `program` in an 80 x 25 pseudo-terminal, and a second
// one on data with a topic of 9999 lines; `slowLine`: the slow line too.
TerminalRun measureTerminal(const std::filesystem::path& program, const TerminalSetup& setup, bool slowLine);

// A pager on the same text, in the same kind of pseudo-terminal, measured
// as the program is: each action from its key to quiet output.
struct Pager {
  std::string name;
  std::filesystem::path program;
  // The text lines its window shows on 80 x 25 (the rest is its prompt).
  int windowLines = 0;
  // Down and PgDn as the terminal sends them in the keypad mode it asks for.
  std::string down, pageDown;
};
Pager lessPager();
Pager mostPager();

struct PeerRun {
  std::string name;
  bool present = false;
  int topicLines = 0;    // of the first topic, the one opened
  Figure open, bigOpen;  // started on the text until its screen is quiet
  LineSamples lineDown;
  Figure pageDown;
  Figure quit;           // q
  Figure resize;
  Memory memory;
  double startToFirstFrame = NAN;
  SlowLink slow;
};
PeerRun measurePager(const Pager& pager, const TerminalSetup& setup);

// The start to the first frame, the median of kStartRounds each: RUNA and
// its naive build on a terminal that answers and on one that does not,
// and each pager (NAN where it is not installed), the starts taken in
// turns.
inline constexpr int kStartRounds = 15;
struct Starts {
  double host = NAN, hostSilent = NAN, naive = NAN, naiveSilent = NAN;
  std::vector<double> pagers;
};
Starts measureStarts(const std::filesystem::path& host, const std::filesystem::path& naive,
                     const std::vector<Pager>& pagers, const TerminalSetup& setup);

// The text of a topic as a text file (UTF-8, one line a line, trailing
// blanks dropped), from the data files in `data`; its lines are returned.
std::vector<std::string> writeTopicText(const std::filesystem::path& data, int topic,
                                        const std::filesystem::path& file);

// The lines of the big topic, and the three data files holding it as
// topic 1 (the help file copied from `data`).
inline constexpr int kBigTopicLines = 9999;
void writeBigTopicData(const std::filesystem::path& data, const std::filesystem::path& into);

// The screen writer, one frame after the other: its time and bytes per
// frame.
struct WriterFigure {
  std::string what;
  int columns = 0, rows = 0;
  double seconds = NAN, bytes = NAN;  // per frame
};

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
  // The machine's own side of presenting a frame (deciding whether the
  // frame changed and handing it over), on a host that takes it and
  // does nothing with it.
  struct Presenting {
    std::string what;
    double seconds = NAN;  // per call
  };
  std::vector<Presenting> presenting;
  // The screen writer on the mapper's frames of those pictures.
  std::vector<WriterFigure> writing;
};

HeadlessFigures measureHeadless(const std::filesystem::path& data);

// The search over the texts of `data`: its index built, and each query of
// a set over all fifteen topics, every place found or only the first.
struct SearchFigures {
  static constexpr std::size_t kFirst = 50;
  double indexSeconds = NAN;
  struct Query {
    std::string text;
    std::size_t found = 0;
    double seconds = NAN;     // every place, with its lines and marks
    double firstFifty = NAN;  // the first kFirst of them
  };
  std::vector<Query> queries;
  double medianSeconds() const;
  const Query* slowest() const;
};

SearchFigures measureSearch(const std::filesystem::path& data);

// The writer on the mapped frames of two pictures, at two sizes: one cell
// changed back and forth, and the one picture after the other.
std::vector<WriterFigure> measureWriter(const platform::DisplayMemory& first, const platform::DisplayMemory& second);

}  // namespace bench
