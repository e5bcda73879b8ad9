#pragma once
// What the reference-text tests share: a temporary current directory with
// small data files built by the test, a host that runs the whole program
// and takes it past the opening screens to the menu, and readers of the
// screens it showed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "app/state.h"
#include "pc/cp866.h"
#include "pc/display_memory.h"
#include "hosts/headless/headless_host.h"
#include "pc/keyboard.h"
#include "tests/support/temp_dir.h"

namespace textstest {

namespace fs = std::filesystem;

using runatest::TempDir;

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The line field of lecture record r ("L" and the record number) and of
// help record r ("H" ...): recognisable text, its last character '|' in the
// 69th column, so that a line shown whole ends in column 74.
inline std::string line(char kind, int r) {
  char head[16];
  std::snprintf(head, sizeof head, "%c%04d", kind, r);
  std::string s(head);
  s.resize(68, ' ');
  return s + '|';
}
inline std::string lectureLine(int r) { return line('L', r); }
inline std::string helpLine(int r) { return line('H', r); }

// A file of `count` text records: line field and CR LF.
inline std::string textFile(char kind, int count) {
  std::string bytes;
  for (int r = 1; r <= count; ++r) bytes += line(kind, r) + "\r\n";
  return bytes;
}

// Index records from the two number fields as written (4 characters each).
inline std::string indexFile(const std::vector<std::pair<std::string, std::string>>& topics) {
  std::string bytes;
  for (const auto& [first, last] : topics) bytes += first + last + "\r\n";
  return bytes;
}

// The topics of the standard fixture, by menu entry.
enum Topic {
  k20 = 1,        // 20 lines: lecture 1..20
  k21 = 2,        // 21 lines: 21..41
  k50 = 3,        // 50 lines: 42..91
  kShort = 4,     // 5 lines: 92..96
  kEmpty = 5,     // b = 0: 97..96
  kNegative = 6,  // b = -9: 100..90
  kPastEnd = 7,   // 10 lines, the last 4 past the end of the lecture file: 111..120
  kZeroFirst = 8  // first line number 0: 0..3
};
inline constexpr int kLectureRecords = 116;

// The number fields spelled in the ways a data file may spell them.
inline std::string standardIndex() {
  return indexFile({{"   1", "20  "},
                    {"0021", "0041"},
                    {"4 2 ", " 9 1"},
                    {"\t 92", "96\r\n"},
                    {"  97", "  96"},
                    {" 100", "  90"},
                    {" 111", " 120"},
                    {"0000", "   3"},
                    {"   1", "   1"},
                    {"   1", "   1"},
                    {"   1", "   1"},
                    {"   1", "   1"},
                    {"   1", "   1"},
                    {"   1", "   1"},
                    {"   1", "   1"}});
}

inline void writeStandardFiles(const fs::path& dir) {
  writeFile(dir / "runabaza.dat", standardIndex());
  writeFile(dir / "runalect.dat", textFile('L', kLectureRecords));
  writeFile(dir / "runahelp.dat", textFile('H', 80));
}

// Runs the whole program. Every wait for a key before the menu first
// stands on the screen (the opening picture, the credits) gets a blank;
// from the menu on, the scripted keys are pressed; the closing picture gets
// a blank too. Each wait for a scripted key records the screen (the
// headless host's snapshot) and how many files were open then.
class RunHost : public platform::HeadlessHost {
 public:
  void waitInput(platform::Keyboard& keyboard, std::optional<double> deadline) override {
    if (!deadline) {
      if (!menuSeen_ && !menuOnScreen()) {
        keyboard.push(platform::charKey(' '));
        return;
      }
      menuSeen_ = true;
      if (keysLeft() == 0 && runa::pc.mode == platform::Mode::Graphics) {
        keyboard.push(platform::charKey(' '));
        return;
      }
    }
    const std::size_t before = snapshots.size();
    const std::size_t open = runa::pc.files.openCount();
    HeadlessHost::waitInput(keyboard, deadline);
    if (!deadline && snapshots.size() > before) filesOpen.push_back(open);
  }

  // Keys, pressed one at each wait from the menu on.
  void press(std::initializer_list<platform::KeyEvent> keys) {
    for (const auto& key : keys) keyOnWait(key);
  }
  // Menu entry n: n - 1 times down, then Enter.
  void choose(int entry) {
    for (int i = 1; i < entry; ++i) keyOnWait(platform::extendedKey(platform::scan::kDown));
    keyOnWait(platform::charKey(13));
  }

  // The screens shown at the waits for keys: screen i is the one on which
  // scripted key i (counted from 0) was pressed.
  std::vector<platform::DisplayMemory> keyScreens() const {
    std::vector<platform::DisplayMemory> out;
    for (const auto& s : snapshots)
      if (s.forKey) out.push_back(s.memory);
    return out;
  }

  int beeps() const {
    int n = 0;
    for (const auto& s : sounds) n += s.beep ? 1 : 0;
    return n;
  }

  std::vector<std::size_t> filesOpen;

 private:
  static bool menuOnScreen() {
    const auto& m = runa::pc.memory;
    // The menu window's corner and the menu's legend ("-вверх/вниз").
    const auto legend = platform::cp866::fromUtf8("-вверх/вниз").value_or("");
    if (runa::pc.mode != platform::Mode::Text || m.character(6, 22) != 201) return false;
    for (std::size_t i = 0; i < legend.size(); ++i)
      if (m.character(25, 4 + static_cast<int>(i)) != static_cast<std::uint8_t>(legend[i])) return false;
    return true;
  }
  bool menuSeen_ = false;
};

inline const platform::KeyEvent kDown = platform::extendedKey(platform::scan::kDown);
inline const platform::KeyEvent kUp = platform::extendedKey(platform::scan::kUp);
inline const platform::KeyEvent kHome = platform::extendedKey(platform::scan::kHome);
inline const platform::KeyEvent kEnd = platform::extendedKey(platform::scan::kEnd);
inline const platform::KeyEvent kPgUp = platform::extendedKey(platform::scan::kPgUp);
inline const platform::KeyEvent kPgDn = platform::extendedKey(platform::scan::kPgDn);
inline const platform::KeyEvent kLeft = platform::extendedKey(platform::scan::kLeft);
inline const platform::KeyEvent kF1 = platform::functionKey(1);
inline const platform::KeyEvent kF9 = platform::functionKey(9);
inline const platform::KeyEvent kF10 = platform::functionKey(10);
inline const platform::KeyEvent kEsc = platform::charKey(27);
inline const platform::KeyEvent kEnter = platform::charKey(13);

// Row r, columns from..to, as the bytes in display memory.
inline std::string cells(const platform::DisplayMemory& m, int r, int from, int to) {
  std::string s;
  for (int k = from; k <= to; ++k) s += static_cast<char>(m.character(r, k));
  return s;
}

// Text page 0: what the screen shows.
inline std::vector<std::uint8_t> page0(const platform::DisplayMemory& m) {
  return {m.bytes.begin(), m.bytes.begin() + 4000};
}

// The 20 text rows of the viewer window (rows 3..22, columns 6..74).
inline std::vector<std::string> windowText(const platform::DisplayMemory& m) {
  std::vector<std::string> rows;
  for (int r = 3; r <= 22; ++r) rows.push_back(cells(m, r, 6, 74));
  return rows;
}

// What the window shows for lines first.. of a text made by `lineOf`, a
// row past line `last` blank.
inline std::vector<std::string> expectedWindow(const std::function<std::string(int)>& lineOf, int first,
                                               int last) {
  std::vector<std::string> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(first + i <= last ? lineOf(first + i) : std::string(69, ' '));
  return rows;
}

// Runs `body` as an ordinary user when the tests run as root, in a child
// process, since root reads and writes whatever it likes; the child's
// complaint (empty when all was well) comes back.
inline std::string asOrdinaryUser(const fs::path& dir, const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    std::string complaint;
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
      complaint = "cannot become an ordinary user";
    else
      complaint = body();
    if (::write(channel[1], complaint.data(), complaint.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(channel[1]);
  std::string complaint;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) complaint.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) complaint += " (the child did not end normally)";
  return complaint;
}

}  // namespace textstest
