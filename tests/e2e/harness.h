#pragma once
// The real program in a pseudo-terminal of a chosen size and type, and the
// screen it draws as a terminal would show it (libvterm), for tests that
// look at the program from the user's side of the terminal.
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/build_tree.h"
#include "tests/support/pc_screen.h"
#include "tests/support/temp_dir.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

// What a cell of the terminal shows: its character and its colours as PC
// colour numbers (-1 for the terminal's default colour).
struct ShownCell {
  char32_t glyph = U' ';
  int foreground = -1, background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// How many colours the terminal type offers; it decides how colours
// read back are turned into PC colours. A terminal without colours (Mono)
// tells its cells apart by reverse video and bold alone.
enum class Palette { Mono, Ansi8, Ansi16, Colours256 };

class Terminal;

// How long a wait for the program to come to a state may take before a test
// gives up, in seconds, unless the test says otherwise.
inline constexpr double kPatience = 30;

struct TerminalOptions {
  int columns = 80, rows = 25;
  std::string type = "xterm-256color";
  Palette palette = Palette::Colours256;
  std::filesystem::path program = runatest::built("runa");
  // What the program is started with, and what its environment has besides
  // the terminal type (another program measured beside this one needs them).
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  // The data files copied into the program's fresh working directory.
  bool withData = true;
  // A folder to run the program in instead of a fresh one (several
  // programs may share it); it is the test's: nothing is copied into it,
  // and it is left as it is.
  std::filesystem::path directory;
  // Where the program looks for the commands it runs (the print spooler).
  std::string path = "/usr/bin:/bin";
  // A limit on the size of the files the program writes (RLIMIT_FSIZE).
  std::optional<rlim_t> fileSizeLimit;
  // Runs the program as an ordinary user (nobody) when the tests run as
  // root, since root may open any file whatever its mode says. The user
  // runs a copy of the program in a folder open to all, so that where the
  // build tree lies (a home folder closed to others) does not matter.
  bool ordinaryUser = false;
  // A limit on the program's address space (RLIMIT_AS).
  std::optional<rlim_t> memoryLimit;
  // The window size the terminal reports to the program, where it is not
  // the size of the screen read back (0: the same).
  int reportedColumns = 0, reportedRows = 0;
  // Keeps every byte the program writes, for tests that look at the
  // byte stream itself rather than at the screen it makes.
  bool keepOutput = false;
  // What the terminal does with the program's output before its screen
  // shows it: a scripted terminal reads the queries and images there and
  // answers through send(). It returns the bytes the screen is to show.
  std::function<std::string(Terminal&, std::string_view)> tap;
  // libvterm answers the queries it knows (the device attributes, the
  // status report) itself; a scripted terminal answers in its place.
  bool vtermAnswers = true;
  // Where it does not: libvterm still reports where its cursor stands
  // (ESC [ row ; column R), which only it knows.
  bool vtermCursorReports = false;
  // libvterm's answers go back this many seconds after the query is read,
  // as from a terminal at the end of a long line (0: at once).
  double answerDelay = 0;
  // The terminal tells the program no window size (0 x 0, as a serial line
  // does); the screen read back is still `columns` x `rows`.
  bool sizeUnknown = false;
  // The keys come from a terminal of their own: standard input is another
  // pseudo-terminal than the screen's, as when the output is sent to
  // another terminal. send() types on it.
  bool separateInput = false;
  // The size of a cell in pixels, given with the window size as graphical
  // terminals do (0: not given, as by most pseudo-terminals).
  int cellWidth = 0, cellHeight = 0;
};

class Terminal {
 public:
  explicit Terminal(TerminalOptions options = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Types bytes, as the terminal sends them for keys.
  void send(std::string_view bytes);
  // Sends bytes `delay` seconds from now, as a terminal whose answers come
  // late over a link; they go while the program's output is read.
  void sendLater(std::string bytes, double delay);
  // How many bytes send() has typed so far, answers given late included.
  std::size_t typed() const { return typed_; }
  // Whether the program has read as many bytes since the last send() as it
  // sent (where it reads nothing else meanwhile, the bytes of that send).
  bool lastSendRead() const { return programRead() - readBeforeSend_ >= lastSend_; }
  // How many bytes the program has read in all, from the terminal and
  // from files (the kernel's count, /proc/PID/io).
  std::size_t programRead() const;
  // Reads the program's output until `done` holds or `seconds` pass;
  // returns whether it holds. The default is a safety net that a loaded
  // machine (an ASan build among many tests at once) does not reach.
  bool waitUntil(const std::function<bool()>& done, double seconds = kPatience);
  bool waitForText(std::u32string_view text, double seconds = kPatience);
  // Reads output until none has come for `quiet` seconds.
  void settle(double quiet = 0.15, double seconds = 10);

  // Reads output until the program waits for a key and for nothing else
  // (no deadline of its own, no frame or answer it waits on), and then all
  // it wrote before; false when it comes to no such wait within `seconds`.
  // Its screen is then whole, and the next key is taken by that wait.
  bool waitForKeyWait(double seconds = kPatience);

  // Presses keys through the opening picture and the credits until the
  // main menu stands; no key is left over for the menu.
  bool reachMenu(double seconds = 2 * kPatience);

  void resize(int columns, int rows);
  // Reports a window size to the program, the screen read back unchanged.
  void reportSize(int columns, int rows);
  // From now on the terminal takes in the program's output no faster than
  // this, as over a slow line (0: as fast as it comes).
  void limitReading(double bytesPerSecond);
  // Closes the terminal's side, as when its window is closed.
  void hangUp();
  // The exit status (as waitpid gives it) once the program has ended.
  // Unless `reading` is false, the program's output is read meanwhile.
  std::optional<int> waitExit(double seconds = kPatience, bool reading = true);
  pid_t pid() const { return pid_; }
  // The system call the program is blocked in, as the kernel tells of it
  // (/proc/PID/syscall): its number and arguments; nothing while it runs.
  std::vector<std::string> systemCall() const;
  // The process the program runs as: the one started, or, while that is a
  // shell waiting for a command, the command.
  pid_t programPid() const;
  // The program runs as `pid`, which the process started does not wait
  // for (a terminal multiplexer's server runs it): the waits for keys
  // look at it from now on.
  void watch(pid_t pid) { watched_ = pid; }
  // Whether the program sits in the terminal host's wait for input,
  // ppoll(2), with no time-out: it waits for a key alone.
  bool waitsForKeyAlone() const;
  // What the program used in all, once it has ended.
  const rusage& usage() const { return usage_; }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  Palette palette() const { return options_.palette; }
  // Row and column from 0; colours read back as PC colours by `pc`.
  ShownCell cell(int row, int column, const runatest::PcScreen& pc = runatest::kPcScreen) const;
  std::u32string row(int r) const;
  // Rows r and on joined, as a line longer than the terminal is wide
  // wraps onto the rows below it.
  std::u32string rowsFrom(int r) const;
  bool contains(std::u32string_view text) const;
  // Where `text` first stands, as row and column from 0.
  std::optional<std::pair<int, int>> find(std::u32string_view text) const;
  std::string dump() const;  // the screen as UTF-8 lines, for failures

  std::size_t bytesRead() const { return bytes_; }
  // Every byte read so far, when the options asked to keep them.
  const std::string& output() const { return output_; }
  // When the last output arrived, on the steady clock in seconds.
  double lastOutputAt() const { return lastOutput_; }
  // How many status reports (ESC [ 5 n) the program has asked for so far.
  int statusQueries() const { return statusQueries_; }
  // How many of the terminal's answers (answerDelay, sendLater) were still
  // on their way when the program ended: a terminal sends them all the
  // same, and they reach whatever reads the terminal next (the shell).
  int answersOwedAtExit() const { return owedAtExit_; }
  // Once the program has ended: what the terminal's input holds for the
  // next program to read (the shell), the answers still on their way
  // included, which the terminal sends meanwhile. It is taken out.
  std::string leftForTheShell();
  bool alternateScreen() const { return altScreen_; }
  bool cursorVisible() const { return cursorVisible_; }
  // Whether the attributes in force are the terminal's plain ones (its
  // own colours, no bold, reverse or blink): what a shell's prompt would
  // be written in.
  bool plainAttributes() const;
  // The cursor's row and column, from 0.
  std::pair<int, int> cursor() const;
  int bells() const { return bells_; }
  termios modes() const;
  // The modes of the terminal the keys come from (the screen's, unless the
  // options gave the keys one of their own).
  termios inputModes() const;
  // Sets the terminal's modes, as a shell does for its own prompt.
  void setModes(const termios& modes);
  const std::filesystem::path& directory() const { return directory_; }

 private:
  bool pump(double seconds);
  // Sends what sendLater() holds once its time has come.
  void sendDue();
  // How many bytes a slow line lets through now, after waiting up to
  // `wait` seconds for it to let any.
  std::size_t allowance(double wait);
  winsize windowSize(int columns, int rows) const;
  void feed(const char* bytes, std::size_t length);

  TerminalOptions options_;
  int columns_, rows_;
  // The program's own folder, when the options gave none.
  std::unique_ptr<runatest::TempDir> fresh_;
  // The folder of the copy that an ordinary user runs.
  std::unique_ptr<runatest::TempDir> programCopy_;
  std::filesystem::path directory_;
  int master_ = -1;
  // Where the keys are typed: the screen's terminal, or one of their own.
  int keysMaster_ = -1;
  pid_t pid_ = -1;
  pid_t watched_ = -1;
  std::optional<int> status_;
  rusage usage_{};
  bool eof_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::size_t bytes_ = 0;
  std::string output_;
  double lastOutput_ = 0;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int bells_ = 0;
  double readRate_ = 0, credit_ = 0, creditAt_ = 0;
  std::string unfinished_;
  std::vector<std::pair<double, std::string>> later_;
  // What a scripted terminal answers while it reads a piece of output,
  // held until libvterm has read the same piece, as one terminal would
  // read it: the answers then follow the cursor reports asked before.
  bool reading_ = false;
  std::string answered_;
  int owedAtExit_ = 0;
  int statusQueries_ = 0;
  std::string queryTail_;
  std::size_t typed_ = 0, readBeforeSend_ = 0, lastSend_ = 0;

  friend struct Callbacks;
};

// A PATH for the program of one folder that holds only the named commands
// (links to the system's own), so that it finds no other: no print
// spooler, say, whatever the machine has installed.
class SearchPath {
 public:
  explicit SearchPath(std::initializer_list<const char*> commands = {});
  std::string value() const { return folder_.path().string(); }

 private:
  runatest::TempDir folder_{"runa-path"};
};

// The steady clock in seconds.
double seconds();

// The main menu's entry (1..16) that the bar stands on, for the 80 x 25
// screen placed at (top, left), 0 when none or more than one.
int barEntry(const Terminal& t, int top = 0, int left = 0);

std::string utf8(std::u32string_view text);
std::u32string fromUtf8(std::string_view text);

}  // namespace e2e
