// Runs of one character repeated (REP) only where the terminal was seen to
// repeat them right: libvterm repeats every one, and the program finds
// that out; a terminal that drops some repeats (tmux repeats only ASCII,
// screen nothing, both under xterm's terminfo entry) is still drawn cell
// for cell, in the real tmux and screen too.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "image_terminal.h"
#include "repeat_filter.h"
#include "hosts/terminal/repeats.h"
#include "screens.h"
#include "tests/support/temp_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using platform::terminal::kRepeatProbe;

// The screens a user meets first: the main menu, the first topic, a line
// down in it; as the headless host shows them, and the keys between them.
struct Journey {
  std::vector<platform::Snapshot> waits;
  std::vector<std::string> typed = {"\r", "\x1b[B"};
  static Journey make() {
    using platform::charKey;
    Journey j;
    j.waits = headlessKeyWaits({charKey(' '), charKey(' '), charKey(13), platform::extendedKey(platform::scan::kDown)});
    return j;
  }
};

// Waits for the terminal to show the snapshot cell for cell.
::testing::AssertionResult showsAtLast(Terminal& t, const platform::Snapshot& expected) {
  if (t.waitUntil([&] { return differingCells(t, expected, nullptr) == 0; })) return ::testing::AssertionSuccess();
  std::string report;
  const int count = differingCells(t, expected, &report);
  return ::testing::AssertionFailure() << count << " cells differ\n" << report << t.dump();
}

// From the menu (which the terminal shows already) through the journey's
// screens, each cell for cell.
void expectJourney(Terminal& t, const Journey& j) {
  ASSERT_EQ(j.waits.size(), 5u);
  ASSERT_TRUE(showsAtLast(t, j.waits[2]));
  for (std::size_t i = 0; i < j.typed.size(); ++i) {
    SCOPED_TRACE(i);
    t.send(j.typed[i]);
    ASSERT_TRUE(showsAtLast(t, j.waits[3 + i]));
  }
}

// Each repeat (CSI digits b) in `bytes` from `from` on, by the byte before
// it: whether that was one of a character beyond ASCII.
struct RepeatsSeen {
  int ascii = 0, beyond = 0;
};
RepeatsSeen repeatsIn(std::string_view bytes, std::size_t from = 0) {
  RepeatsSeen seen;
  for (std::size_t at = bytes.find("\x1b[", from); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end >= bytes.size() || bytes[end] != 'b' || at == 0) continue;
    if (static_cast<unsigned char>(bytes[at - 1]) >= 0x80) ++seen.beyond;
    else ++seen.ascii;
  }
  return seen;
}

// Each terminal gets the repeats it was seen to do right, and every screen
// is right: libvterm repeats any character; libvterm behind a filter that
// takes repeats out of the program's output drops them as found (all of
// them, as screen does; those of characters beyond ASCII, as tmux does);
// a terminal that answers its queries itself (libvterm telling only where
// the cursor stands) repeats as libvterm; one that answers nothing gets no
// repeats at all.
TEST(Repeats, EachTerminalGetsTheRepeatsItWasSeenToDoRight) {
  const Journey j = Journey::make();
  const struct {
    const char* terminal;
    std::function<void(TerminalOptions&)> setUp;
    bool beyondAscii, ascii;  // the repeats it gets after the probe
  } cases[] = {
      {"libvterm", [](TerminalOptions&) {}, true, true},
      {"dropping every repeat", [](TerminalOptions& o) { o.tap = RepeatDropper(false); }, false, false},
      {"repeating ASCII alone", [](TerminalOptions& o) { o.tap = RepeatDropper(true); }, false, true},
      // And says it is GNU screen: the blanks its first frame erased are
      // drawn again as spaces, and every screen is right all the same.
      {"as GNU screen", [](TerminalOptions& o) { o.tap = LikeScreen(); }, false, false},
      {"answering itself", [](TerminalOptions& o) { e2e::script(o, e2e::keyboardTerminal()); }, true, true},
      {"answering nothing", [](TerminalOptions& o) { e2e::script(o, e2e::silentTerminal()); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    TerminalOptions options;
    options.keepOutput = true;
    c.setUp(options);
    Terminal t(options);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    expectJourney(t, j);
    const std::string& out = t.output();
    const auto probe = out.find(kRepeatProbe);
    ASSERT_NE(probe, std::string::npos) << "the terminal was never asked";
    const RepeatsSeen seen = repeatsIn(out, probe + kRepeatProbe.size());
    EXPECT_EQ(seen.beyond > 0, c.beyondAscii);
    EXPECT_EQ(seen.ascii > 0, c.ascii);
  }
}

// The program's own process, wherever it runs from: the one whose
// working directory is the test's and which runs `program`.
pid_t programIn(const fs::path& directory, const fs::path& program) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code e1, e2;
    const fs::path cwd = fs::read_symlink(entry.path() / "cwd", e1);
    const fs::path exe = fs::read_symlink(entry.path() / "exe", e2);
    if (!e1 && !e2 && fs::equivalent(cwd, directory, e1) && exe == fs::canonical(program, e2)) return std::stoi(name);
  }
  return -1;
}

// Runs a command to its end, its output and errors left out.
int runQuietly(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& e : environment) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A terminal multiplexer run in the test's terminal, the program in its
// one window under xterm's terminfo entry, as users run them.
struct Multiplexer {
  const char* name;
  const char* path;
  // Its configuration file, as written for the test.
  const char* configuration;
  // Its command line, given its folder of sockets and configuration and
  // the program's command; what ends it.
  std::function<std::vector<std::string>(const fs::path&, const std::string&)> start;
  std::function<std::vector<std::string>(const fs::path&)> stop;
  std::function<std::vector<std::string>(const fs::path&)> environment;
};

void PrintTo(const Multiplexer& m, std::ostream* out) { *out << m.name; }

std::vector<std::string> screenStart(const fs::path& dir, const std::string& command) {
  return {"/usr/bin/screen", "-U", "-q", "-c", (dir / "config").string(), "-S", "runa-repeats", "-T", "xterm-256color",
          "/bin/sh", "-c", command};
}
std::vector<std::string> screenStop(const fs::path&) {
  return {"/usr/bin/screen", "-S", "runa-repeats", "-X", "quit"};
}
std::vector<std::string> screenEnvironment(const fs::path& dir) { return {"SCREENDIR=" + (dir / "sockets").string()}; }

// screen as it comes, which leaves erased cells in its default colours
// (xterm's entry says they take the colour in force), and screen told to
// fill them (defbce), which then draws them by a character set it never
// chose: the program erases nothing in colour in either.
const Multiplexer kMultiplexers[] = {
    {"tmux", "/usr/bin/tmux", "set -g status off\nset -g default-terminal xterm-256color\n",
     [](const fs::path& dir, const std::string& command) {
       return std::vector<std::string>{"/usr/bin/tmux", "-u", "-S", (dir / "socket").string(), "-f",
                                       (dir / "config").string(), "new-session", command};
     },
     [](const fs::path& dir) {
       return std::vector<std::string>{"/usr/bin/tmux", "-S", (dir / "socket").string(), "kill-server"};
     },
     [](const fs::path&) { return std::vector<std::string>{}; }},
    {"screen", "/usr/bin/screen", "startup_message off\nhardstatus off\n", screenStart, screenStop,
     screenEnvironment},
    {"screen_defbce", "/usr/bin/screen", "startup_message off\nhardstatus off\ndefbce on\n", screenStart, screenStop,
     screenEnvironment},
};

class InMultiplexer : public ::testing::TestWithParam<Multiplexer> {};

// Run in the real multiplexer under TERM=xterm-256color, the menu, a
// topic and a line down in it are drawn cell for cell, colours and all
// (tmux repeats no box line, screen nothing: each repeat it dropped was a
// hole in them; screen leaves erased cells in its default colours).
TEST_P(InMultiplexer, TheMenuAndATopicAreDrawnRight) {
  const Multiplexer& m = GetParam();
  if (::access(m.path, X_OK) != 0)
    GTEST_SKIP() << m.name << " is not installed (scripts/install-deps.sh installs it)";
  const Journey j = Journey::make();
  const runatest::TempDir dir("runa-repeats");
  fs::create_directory(dir / "sockets");
  fs::permissions(dir / "sockets", fs::perms::owner_all);
  std::ofstream(dir / "config") << m.configuration;
  TerminalOptions options;
  const fs::path program = options.program;
  options.program = m.path;
  options.arguments = m.start(dir.path(), "exec '" + program.string() + "'");
  options.arguments.erase(options.arguments.begin());
  options.environment = m.environment(dir.path());
  struct Stop {
    std::vector<std::string> argv, environment;
    ~Stop() { runQuietly(argv, environment); }
  } stop{m.stop(dir.path()), m.environment(dir.path())};
  Terminal t(options);
  pid_t runa = -1;
  ASSERT_TRUE(t.waitUntil([&] { return (runa = programIn(t.directory(), program)) > 0; }))
      << "the program never started in " << m.name << "\n"
      << t.dump();
  t.watch(runa);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  expectJourney(t, j);
}

INSTANTIATE_TEST_SUITE_P(Repeats, InMultiplexer, ::testing::ValuesIn(kMultiplexers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
