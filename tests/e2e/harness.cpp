#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "pc/cp866.h"
#include "tests/support/build_tree.h"

namespace e2e {

double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SearchPath::SearchPath(std::initializer_list<const char*> commands) {
  for (const char* command : commands) {
    bool found = false;
    for (const char* folder : {"/usr/bin", "/bin"}) {
      const std::filesystem::path program = std::filesystem::path(folder) / command;
      if (::access(program.c_str(), X_OK) != 0) continue;
      std::filesystem::create_symlink(program, folder_ / command);
      found = true;
      break;
    }
    if (!found) throw std::runtime_error(std::string("no command ") + command + " in /usr/bin or /bin");
  }
}

struct Callbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* t = static_cast<Terminal*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) t->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible_ = value->boolean != 0;
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<Terminal*>(user)->bells_;
    return 1;
  }
  // The terminal's answers to the program's queries go back to it.
  static void output(const char* bytes, std::size_t length, void* user) {
    auto* t = static_cast<Terminal*>(user);
    if (t->master_ < 0) return;
    const std::string_view answer(bytes, length);
    const bool cursorReport = answer.starts_with("\x1b[") && answer.ends_with('R');
    if (!t->options_.vtermAnswers && !(t->options_.vtermCursorReports && cursorReport)) return;
    if (t->options_.answerDelay > 0) {
      t->sendLater(std::string(bytes, length), t->options_.answerDelay);
      return;
    }
    [[maybe_unused]] auto n = ::write(t->master_, bytes, length);
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, &Callbacks::settermprop, &Callbacks::bell, nullptr, nullptr, nullptr,
};
}  // namespace

Terminal::Terminal(TerminalOptions options)
    : options_(std::move(options)),
      columns_(options_.columns),
      rows_(options_.rows),
      fresh_(options_.directory.empty() ? std::make_unique<runatest::TempDir>("runa-e2e") : nullptr),
      directory_(fresh_ ? fresh_->path() : options_.directory) {
  if (options_.withData && options_.directory.empty()) {
    for (const char* name : {"runabaza.dat", "runalect.dat", "runahelp.dat"})
      std::filesystem::copy_file(runatest::dataDir() / name, directory_ / name);
  }
  // An ordinary user must be able to write the log there, and to reach
  // the program.
  if (options_.ordinaryUser) std::filesystem::permissions(directory_, std::filesystem::perms::all);
  if (options_.ordinaryUser && ::geteuid() == 0) {
    namespace fs = std::filesystem;
    constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
    programCopy_ = std::make_unique<runatest::TempDir>("runa-program");
    fs::permissions(programCopy_->path(), kOpen);
    const fs::path copy = programCopy_->path() / options_.program.filename();
    fs::copy_file(options_.program, copy);
    fs::permissions(copy, kOpen);
    options_.program = copy;
  }
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);

  const winsize size = options_.sizeUnknown          ? winsize{}
                       : options_.reportedColumns > 0 ? windowSize(options_.reportedColumns, options_.reportedRows)
                                                      : windowSize(columns_, rows_);
  const std::string program = options_.program.string();
  const std::string termVariable = "TERM=" + options_.type;
  const std::string pathVariable = "PATH=" + options_.path;
  const std::string directory = directory_.string();
  int keysSlave = -1;
  if (options_.separateInput && ::openpty(&keysMaster_, &keysSlave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (keysSlave >= 0 && ::dup2(keysSlave, 0) < 0) ::_exit(126);
    // The program gets a plain environment: the terminal type and no more.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (options_.memoryLimit) {
      const rlimit memory{*options_.memoryLimit, *options_.memoryLimit};
      ::setrlimit(RLIMIT_AS, &memory);
    }
    if (options_.fileSizeLimit) {
      const rlimit size{*options_.fileSizeLimit, *options_.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (options_.ordinaryUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : options_.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env{const_cast<char*>(termVariable.c_str()), const_cast<char*>(pathVariable.c_str())};
    for (const auto& e : options_.environment) env.push_back(const_cast<char*>(e.c_str()));
    // A leak report would change the exit status the tests look at.
    env.push_back(const_cast<char*>("ASAN_OPTIONS=detect_leaks=0"));
    env.push_back(nullptr);
    ::execve(argv[0], argv.data(), env.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (keysSlave >= 0) ::close(keysSlave);
  if (keysMaster_ < 0) keysMaster_ = master_;
}

Terminal::~Terminal() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (keysMaster_ >= 0 && keysMaster_ != master_) ::close(keysMaster_);
  if (master_ >= 0) ::close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

winsize Terminal::windowSize(int columns, int rows) const {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_xpixel = static_cast<unsigned short>(columns * options_.cellWidth);
  size.ws_ypixel = static_cast<unsigned short>(rows * options_.cellHeight);
  return size;
}

void Terminal::send(std::string_view bytes) {
  if (reading_) {
    answered_ += bytes;
    return;
  }
  readBeforeSend_ = programRead();
  lastSend_ = bytes.size();
  while (!bytes.empty()) {
    const ssize_t n = ::write(keysMaster_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{keysMaster_, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;
    typed_ += static_cast<std::size_t>(n);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Terminal::sendLater(std::string bytes, double delay) {
  later_.emplace_back(seconds() + delay, std::move(bytes));
}

void Terminal::sendDue() {
  const double now = seconds();
  while (!later_.empty() && later_.front().first <= now) {
    send(later_.front().second);
    later_.erase(later_.begin());
  }
}

std::size_t Terminal::programRead() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/io");
  for (std::string name; in >> name;) {
    std::size_t value = 0;
    in >> value;
    if (name == "rchar:") return value;
  }
  return 0;
}

void Terminal::feed(const char* bytes, std::size_t length) {
  bytes_ += length;
  if (options_.keepOutput) output_.append(bytes, length);
  {
    // The status reports asked, counted across reads.
    constexpr std::string_view kQuery = "\x1b[5n";
    const std::string window = queryTail_ + std::string(bytes, length);
    for (auto at = window.find(kQuery); at != std::string::npos; at = window.find(kQuery, at + 1)) ++statusQueries_;
    queryTail_ = window.substr(window.size() - std::min(window.size(), kQuery.size() - 1));
  }
  lastOutput_ = seconds();
  reading_ = true;
  std::string shown = options_.tap ? options_.tap(*this, std::string_view(bytes, length)) : std::string(bytes, length);
  reading_ = false;
  // A character cut in two between reads (a slow line cuts anywhere) goes
  // to the screen whole, with the next read.
  shown.insert(0, unfinished_);
  unfinished_.clear();
  // xterm's first way to the alternate screen and back (mode 47, which
  // older terminfo entries such as xterm-r6 and xterm-mono use) is not
  // libvterm's: it is given as the mode libvterm knows, whole.
  for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"\x1b[?47h", "\x1b[?1047h"},
                                 std::pair<std::string_view, std::string_view>{"\x1b[?47l", "\x1b[?1047l"}})
    for (auto at = shown.find(from); at != std::string::npos; at = shown.find(from, at + to.size()))
      shown.replace(at, from.size(), to);
  for (std::size_t back = std::min<std::size_t>(5, shown.size()); back > 0; --back)
    if (std::string_view("\x1b[?47").substr(0, back) == std::string_view(shown).substr(shown.size() - back)) {
      unfinished_ = shown.substr(shown.size() - back);
      shown.resize(shown.size() - back);
      break;
    }
  for (std::size_t back = 1; back <= 3 && back <= shown.size(); ++back) {
    const auto byte = static_cast<unsigned char>(shown[shown.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (need > back) {
      unfinished_.insert(0, shown.substr(shown.size() - back));
      shown.resize(shown.size() - back);
    }
    break;
  }
  vterm_input_write(vt_, shown.data(), shown.size());
  if (!answered_.empty()) send(std::exchange(answered_, {}));
}

// The slow line lets bytes through in packets of this size, at its rate.
constexpr double kPacket = 64;

std::size_t Terminal::allowance(double wait) {
  if (readRate_ <= 0) return std::numeric_limits<std::size_t>::max();
  auto refill = [&] {
    const double now = seconds();
    credit_ = std::min(kPacket, credit_ + (now - creditAt_) * readRate_);
    creditAt_ = now;
  };
  refill();
  if (credit_ < kPacket && wait > 0) {
    const double until = std::min(wait, (kPacket - credit_) / readRate_);
    ::poll(nullptr, 0, static_cast<int>(until * 1000) + 1);
    refill();
  }
  return credit_ >= kPacket ? static_cast<std::size_t>(credit_) : 0;
}

void Terminal::limitReading(double bytesPerSecond) {
  readRate_ = bytesPerSecond;
  credit_ = 0;
  creditAt_ = seconds();
}

std::string Terminal::leftForTheShell() {
  for (auto& bytes : later_) bytes.first = 0;
  sendDue();
  std::string left;
  const int shell = ::open(::ptsname(master_), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (shell < 0) throw std::runtime_error("cannot open the terminal's other side");
  termios modes{};
  ::tcgetattr(shell, &modes);
  // Read as it stands, lines or no lines.
  termios raw = modes;
  raw.c_lflag &= static_cast<tcflag_t>(~ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(shell, TCSANOW, &raw);
  char buffer[4096];
  for (ssize_t n; (n = ::read(shell, buffer, sizeof buffer)) > 0;) left.append(buffer, static_cast<std::size_t>(n));
  ::tcsetattr(shell, TCSANOW, &modes);
  ::close(shell);
  return left;
}

// Waits up to `wait` seconds for output and reads all there is (or what a
// slow line lets through); false when nothing came. Answers held back go
// out as they fall due meanwhile.
bool Terminal::pump(double wait) {
  if (eof_) return false;
  sendDue();
  if (!later_.empty()) wait = std::min(wait, std::max(0.0, later_.front().first - seconds()));
  pollfd p{master_, POLLIN, 0};
  const double began = seconds();
  const int timeout = wait <= 0 ? 0 : static_cast<int>(wait * 1000) + 1;
  const int ready = ::poll(&p, 1, timeout);
  sendDue();
  if (ready <= 0) return false;
  std::size_t allowed = allowance(wait - (seconds() - began));
  if (allowed == 0) return false;
  bool any = false;
  char buffer[65536];
  while (allowed > 0) {
    const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, allowed));
    if (n > 0) {
      feed(buffer, static_cast<std::size_t>(n));
      any = true;
      if (readRate_ > 0) {
        credit_ -= static_cast<double>(n);
        allowed = 0;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    eof_ = true;  // the program has closed its side
    break;
  }
  return any;
}

bool Terminal::waitUntil(const std::function<bool()>& done, double limit) {
  const double deadline = seconds() + limit;
  for (;;) {
    if (done()) return true;
    const double left = deadline - seconds();
    if (left <= 0 || eof_) return done();
    pump(left < 0.05 ? left : 0.05);
  }
}

bool Terminal::waitForText(std::u32string_view text, double limit) {
  return waitUntil([&] { return contains(text); }, limit);
}

void Terminal::settle(double quiet, double limit) {
  const double deadline = seconds() + limit;
  while (seconds() < deadline && pump(quiet)) {
  }
}

namespace {

std::vector<std::string> systemCallOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

// A test may start the program from a shell: while the shell waits for a
// child of its own, that child is the one that waits for keys.
pid_t Terminal::programPid() const {
  pid_t pid = watched_ > 0 ? watched_ : pid_;
  for (;;) {
    const auto call = systemCallOf(pid);
    if (call.empty() || (call[0] != std::to_string(SYS_wait4) && call[0] != std::to_string(SYS_waitid))) return pid;
    const std::string self = std::to_string(pid);
    std::ifstream children("/proc/" + self + "/task/" + self + "/children");
    pid_t child = 0;
    if (!(children >> child)) return pid;
    pid = child;
  }
}

std::vector<std::string> Terminal::systemCall() const {
  std::ifstream in("/proc/" + std::to_string(programPid()) + "/syscall");
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  if (fields.size() == 1) fields.clear();  // "running"
  return fields;
}

bool Terminal::waitsForKeyAlone() const {
  // The number, the descriptors, their count, the time-out (none: 0x0).
  const auto call = systemCall();
  return call.size() >= 4 && call[0] == std::to_string(SYS_ppoll) && call[3] == "0x0";
}

bool Terminal::waitForKeyWait(double limit) {
  if (!waitUntil([&] { return later_.empty() && waitsForKeyAlone(); }, limit)) return false;
  // It writes before it waits: what it wrote is all there to read.
  while (pump(0)) {
  }
  return true;
}

bool Terminal::reachMenu(double limit) {
  const std::u32string title = U"СПРАВОЧНАЯ  СИСТЕМА  =RUNA=";
  const std::u32string prompt = U"Когда прочтете, нажмите любую клавишу !";
  const double deadline = seconds() + limit;
  enum class Place { Picture, PictureWaiting, Credits, Menu };
  auto place = [&] {
    if (contains(title)) return Place::Menu;
    if (contains(prompt)) return Place::Credits;
    return waitsForKeyAlone() ? Place::PictureWaiting : Place::Picture;
  };
  // A key waiting at one of the opening picture's checkpoints ends it; a
  // key that comes during one of its pauses only ends that pause. So the
  // picture gets a pair at once (the pause takes one, the checkpoint after
  // it the other; a pair at the very start ends the picture and the
  // credits), and whatever the pair led to is waited for before the next
  // key, one at a time and only once the program waits for it.
  while (pump(0)) {
  }
  if (place() == Place::Picture) send("  ");
  for (;;) {
    Place now = place();
    if (now == Place::Menu) return true;
    if (now == Place::Picture) {
      if (!waitUntil([&] { return place() != Place::Picture; }, deadline - seconds())) return false;
      continue;
    }
    // Once the program waits for a key, all it wrote before is read, and
    // the screen tells where it waits.
    if (!waitForKeyWait(deadline - seconds())) return false;
    now = place();
    if (now == Place::Menu) return true;
    send(" ");
    if (!waitUntil([&] { return place() != now; }, deadline - seconds())) return false;
  }
}

void Terminal::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
  const winsize size = windowSize(columns, rows);
  // The kernel tells the program (SIGWINCH), as a terminal window would.
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void Terminal::reportSize(int columns, int rows) {
  const winsize size = windowSize(columns, rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void Terminal::hangUp() {
  ::close(master_);
  if (keysMaster_ == master_) keysMaster_ = -1;
  master_ = -1;
  eof_ = true;
}

std::optional<int> Terminal::waitExit(double limit, bool reading) {
  if (status_) return status_;
  // Readable once the program has ended.
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  const double deadline = seconds() + limit;
  for (;;) {
    int status = 0;
    if (::wait4(pid_, &status, WNOHANG, &usage_) == pid_) {
      owedAtExit_ = static_cast<int>(later_.size());
      while (pump(0.02)) {
      }
      status_ = status;
      break;
    }
    double left = deadline - seconds();
    if (left <= 0) break;
    // The answers still held back go out as they fall due.
    sendDue();
    if (!later_.empty()) left = std::min(left, std::max(0.0, later_.front().first - seconds()));
    // Reading on keeps the program from blocking on a full terminal.
    pollfd fds[2] = {{exited, POLLIN, 0}, {eof_ || !reading ? -1 : master_, POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(left * 1000) + 1);
    if (fds[1].revents != 0) pump(0);
  }
  if (exited >= 0) ::close(exited);
  return status_;
}

ShownCell Terminal::cell(int row, int column, const runatest::PcScreen& pc) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
  ShownCell out;
  out.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.bold = c.attrs.bold != 0;
  out.blink = c.attrs.blink != 0;
  out.reverse = c.attrs.reverse != 0;
  auto colour = [&](VTermColor colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
      const int index = colour.indexed.idx;
      if (index < 16) return pc.fromAnsi(index);
      vterm_screen_convert_color_to_rgb(screen_, &colour);
    }
    // The palette's colours and direct colours: the nearest PC colour.
    return pc.nearest(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
  };
  out.foreground = colour(c.fg, true);
  out.background = colour(c.bg, false);
  // Reverse video shows each colour in the other's place.
  if (c.attrs.reverse != 0) std::swap(out.foreground, out.background);
  // Eight colours show a bright foreground as bold.
  if (options_.palette == Palette::Ansi8 && out.bold && out.foreground >= 0) out.foreground |= 8;
  return out;
}

std::u32string Terminal::row(int r) const {
  std::u32string text;
  for (int k = 0; k < columns_; ++k) text += cell(r, k).glyph;
  return text;
}

std::u32string Terminal::rowsFrom(int r) const {
  std::u32string text;
  for (; r < rows_; ++r) text += row(r);
  return text;
}

bool Terminal::contains(std::u32string_view text) const { return find(text).has_value(); }

std::optional<std::pair<int, int>> Terminal::find(std::u32string_view text) const {
  for (int r = 0; r < rows_; ++r) {
    const auto at = row(r).find(text);
    if (at != std::u32string::npos) return std::pair{r, static_cast<int>(at)};
  }
  return std::nullopt;
}

std::string Terminal::dump() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) out += utf8(row(r)) + "\n";
  return out;
}

std::pair<int, int> Terminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

bool Terminal::plainAttributes() const {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue v{};
  for (const VTermAttr attribute : {VTERM_ATTR_BOLD, VTERM_ATTR_REVERSE, VTERM_ATTR_BLINK}) {
    vterm_state_get_penattr(state, attribute, &v);
    if (v.boolean) return false;
  }
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&v.color)) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  return VTERM_COLOR_IS_DEFAULT_BG(&v.color);
}

termios Terminal::modes() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

void Terminal::setModes(const termios& modes) { ::tcsetattr(master_, TCSANOW, &modes); }

termios Terminal::inputModes() const {
  termios t{};
  ::tcgetattr(keysMaster_, &t);
  return t;
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t ch : text) platform::cp866::appendUtf8(out, ch);
  return out;
}

std::u32string fromUtf8(std::string_view text) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = platform::cp866::decodeUtf8(text, pos);
    if (!cp) break;
    out += *cp;
  }
  return out;
}

int barEntry(const Terminal& t, int top, int left) {
  int entry = 0;
  for (int i = 1; i <= 16; ++i) {
    if (t.cell(top + 6 + i - 1, left + 23).background == 1) {
      if (entry != 0) return 0;
      entry = i;
    }
  }
  return entry;
}

}  // namespace e2e
