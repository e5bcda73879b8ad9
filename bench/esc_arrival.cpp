// runabench-esc: whether the rest of a key's sequence arrives with its Esc,
// on the ways a terminal's keys reach a program: a pseudo-terminal of its
// own, tmux, screen, and ssh over a link of 50 ms latency each way. The
// Esc's wait (kEscapeWait) is safe as short as the latest such rest.
//
// A terminal writes each key's sequence at once; the keys go at gaps of 15
// to 45 ms (a fast typist, a held key). The receiving end, this program
// again (--receive LOG) run at the far end of each way, reads its terminal
// raw and logs every read with the time it came; the table gives how many
// sequences came apart over two reads or more, the latest rest of one
// after its Esc, and how many keys the decoder with its wait reads
// otherwise than from the same bytes all at once.
//
// Usage: runabench-esc                measures every way and prints the table
//        runabench-esc --receive LOG  the receiving end
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "pc/clock.h"
#include "pc/files.h"

namespace fs = std::filesystem;
using platform::KeyEvent;
using platform::monotonicSeconds;
using platform::terminal::Decoded;
using platform::terminal::KeyDecoder;
using platform::terminal::decodeKey;
using platform::terminal::kEscapeWait;

namespace {

constexpr std::string_view kReady = "RUNA-ESC-READY";
constexpr char kEnd = '\x04';  // Ctrl+D: the receiving end stops
constexpr double kLinkLatency = 0.050;
constexpr int kKeys = 240;

// Keys in the forms terminals send them: CSI and SS3 cursor and function
// keys, with modifiers, rxvt's and PuTTY's Alt (Esc before the sequence),
// the Linux console's F1, Alt with a letter and with a digit.
const std::vector<std::string> kSent = {
    "\x1b[A",    "\x1b[B",   "\x1b[C",    "\x1b[D",      "\x1bOA",   "\x1bOB",    "\x1bOP",  "\x1bOQ",
    "\x1b[15~",  "\x1b[21~", "\x1b[24~",  "\x1b[1;5A",   "\x1b[1;2P", "\x1b[21;5~", "\x1b[5~", "\x1b[6~",
    "\x1b[H",    "\x1b[F",   "\x1b[2~",   "\x1b[3~",     "\x1bx",    "\x1b" "1",   "\x1b\x1b[A", "\x1b[[A",
    "\x1b[1;3B", "\x1b[Z",   "\x1b[6;5~", "\x1b[20;2~",
};

// ---- The receiving end.

int receive(const char* log) {
  termios saved{};
  const bool tty = ::tcgetattr(0, &saved) == 0;
  if (tty) {
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(0, TCSANOW, &raw);
  }
  std::FILE* out = std::fopen(log, "w");
  if (out == nullptr) return 1;
  const std::string ready = std::string(kReady) + "\r\n";
  [[maybe_unused]] ssize_t w = ::write(1, ready.data(), ready.size());
  char buffer[4096];
  for (bool done = false; !done;) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) break;
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) break;
    std::fprintf(out, "%.9f ", monotonicSeconds());
    for (ssize_t i = 0; i < n; ++i) {
      std::fprintf(out, "%02x", static_cast<unsigned char>(buffer[i]));
      done = done || buffer[i] == kEnd;
    }
    std::fputc('\n', out);
  }
  std::fclose(out);
  if (tty) ::tcsetattr(0, TCSANOW, &saved);
  return 0;
}

// An address of the loopback; port 0 asks the system for a free one.
sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  return a;
}

// A socket connected to `port` of the loopback; not open when nothing
// listens there.
platform::UniqueFd connectTo(int port) {
  platform::UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in a = loopback(port);
  if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) s.reset();
  return s;
}

// ---- A link of fixed latency: a relay between two TCP ends that passes
// on each chunk it reads once that long has gone by.

class DelayLink {
 public:
  // Listens on a port of the loopback; connects each caller to `target`.
  explicit DelayLink(int target) : target_(target) {
    listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a = loopback(0);
    socklen_t length = sizeof a;
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_.get(), 1) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&a), &length) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~DelayLink() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  struct Chunk {
    double due;
    std::string bytes;
  };
  void run() {
    platform::UniqueFd client;
    while (!stop_ && !client) {
      pollfd p{listener_.get(), POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) client.reset(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }
    if (!client) return;
    const platform::UniqueFd serverEnd = connectTo(target_);
    const int server = serverEnd.get();
    int ends[2] = {client.get(), server};
    std::deque<Chunk> queues[2];  // [0]: client to server, [1]: back
    bool open[2] = {server >= 0, server >= 0};
    while (!stop_ && (open[0] || open[1] || !queues[0].empty() || !queues[1].empty())) {
      const double now = monotonicSeconds();
      double next = now + 0.1;
      for (int d = 0; d < 2; ++d) {
        while (!queues[d].empty() && queues[d].front().due <= now) {
          const std::string& b = queues[d].front().bytes;
          if (::send(ends[1 - d], b.data(), b.size(), MSG_NOSIGNAL) < 0) open[1 - d] = false;
          queues[d].pop_front();
        }
        if (!queues[d].empty()) next = std::min(next, queues[d].front().due);
      }
      pollfd p[2] = {{open[0] ? ends[0] : -1, POLLIN, 0}, {open[1] ? ends[1] : -1, POLLIN, 0}};
      ::poll(p, 2, std::max(0, static_cast<int>((next - now) * 1000)));
      for (int d = 0; d < 2; ++d) {
        if (!(p[d].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        const ssize_t n = ::recv(ends[d], buffer, sizeof buffer, 0);
        if (n <= 0) {
          open[d] = false;
          continue;
        }
        queues[d].push_back({monotonicSeconds() + kLinkLatency, std::string(buffer, static_cast<std::size_t>(n))});
      }
      if (!open[0] && queues[0].empty() && server >= 0) ::shutdown(server, SHUT_WR);
    }
  }

  int target_, port_ = 0;
  platform::UniqueFd listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

int freePort() {
  const platform::UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in a = loopback(0);
  socklen_t length = sizeof a;
  ::bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &length);
  return ntohs(a.sin_port);
}

bool listening(int port) { return static_cast<bool>(connectTo(port)); }

bool installed(const char* path) { return ::access(path, X_OK) == 0; }

pid_t spawn(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// ---- One way for the keys.

struct Way {
  std::string name;
  std::vector<std::string> argv;  // empty: not measured, `why` says why
  std::vector<std::string> environment;
  std::string why;
};

struct Read {
  double at;
  std::string bytes;
};

struct Outcome {
  std::string name, why;
  int sent = 0, sequences = 0, split = 0, misread = 0;
  double latest = 0;  // the latest rest of a sequence after its Esc, seconds
  std::vector<double> sentAt;  // when each key was written
  // From a key's write to its Esc's read, seconds: the median and the most.
  double medianDelay = 0, longestDelay = 0;
};

std::vector<Read> readLog(const fs::path& log) {
  std::vector<Read> reads;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Read r{};
    std::string hex;
    if (!(fields >> r.at >> hex)) continue;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      r.bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    reads.push_back(std::move(r));
  }
  return reads;
}

std::vector<KeyEvent> keysAtOnce(const std::string& bytes) {
  KeyDecoder d;
  std::vector<KeyEvent> keys;
  d.feed(bytes, 0, keys);
  d.expire(1e9, keys);
  return keys;
}

void analyse(const std::vector<Read>& reads, Outcome& o) {
  std::string all;
  std::vector<std::size_t> readOf;
  for (std::size_t r = 0; r < reads.size(); ++r) {
    all += reads[r].bytes;
    readOf.insert(readOf.end(), reads[r].bytes.size(), r);
  }
  std::vector<double> delays;
  for (std::size_t at = 0; at < all.size();) {
    Decoded d = decodeKey(std::string_view(all).substr(at));
    if (d.kind == Decoded::Kind::Incomplete) d = decodeKey(std::string_view(all).substr(at), true);
    const std::size_t length = std::max<std::size_t>(d.length, 1);
    if (all[at] == '\x1b' && length >= 2) {
      const std::size_t first = readOf[at], last = readOf[at + length - 1];
      if (first != last) ++o.split;
      o.latest = std::max(o.latest, reads[last].at - reads[first].at);
      if (static_cast<std::size_t>(o.sequences) < o.sentAt.size())
        delays.push_back(reads[first].at - o.sentAt[static_cast<std::size_t>(o.sequences)]);
      ++o.sequences;
    }
    at += length;
  }
  // Each sent key came as one sequence: the delays pair up.
  if (o.sequences == o.sent && !delays.empty()) {
    std::sort(delays.begin(), delays.end());
    o.medianDelay = delays[delays.size() / 2];
    o.longestDelay = delays.back();
  }
  // The decoder as the host runs it: each read at its time, woken at every
  // deadline in between.
  KeyDecoder timed;
  std::vector<KeyEvent> keys;
  for (const Read& r : reads) {
    while (timed.deadline() && *timed.deadline() <= r.at) timed.expire(*timed.deadline(), keys);
    timed.feed(r.bytes, r.at, keys);
  }
  timed.expire(1e9, keys);
  const std::vector<KeyEvent> once = keysAtOnce(all);
  const std::size_t common = std::min(keys.size(), once.size());
  for (std::size_t i = 0; i < common; ++i) o.misread += keys[i] == once[i] ? 0 : 1;
  o.misread += static_cast<int>(std::max(keys.size(), once.size()) - common);
}

// Reads what the way writes back (it must not fill up) until `until` or
// until `text` has come; whether it came.
bool drain(int master, std::string& seen, double until, std::string_view text = {}) {
  for (;;) {
    if (!text.empty() && seen.find(text) != std::string::npos) return true;
    const double left = until - monotonicSeconds();
    if (left <= 0) return text.empty();
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return text.empty() ? true : seen.find(text) != std::string::npos;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.size() > 65536) seen.erase(0, seen.size() - 1024);
  }
}

Outcome measure(const Way& way, const fs::path& log) {
  Outcome o;
  o.name = way.name;
  o.why = way.why;
  if (way.argv.empty()) return o;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    o.why = "no pseudo-terminal";
    return o;
  }
  if (pid == 0) {
    for (const auto& e : way.environment) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : way.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  std::string seen;
  if (!drain(master, seen, monotonicSeconds() + 20, kReady)) {
    o.why = "the receiving end did not start";
  } else {
    // Whatever the way still does to start settles first.
    drain(master, seen, monotonicSeconds() + 0.5);
    std::uint32_t random = 12345;
    for (int i = 0; i < kKeys; ++i) {
      const std::string& key = kSent[static_cast<std::size_t>(i) % kSent.size()];
      o.sentAt.push_back(monotonicSeconds());
      [[maybe_unused]] ssize_t w = ::write(master, key.data(), key.size());
      ++o.sent;
      random = random * 1103515245u + 12345u;
      drain(master, seen, monotonicSeconds() + 0.015 + 0.030 * ((random >> 16) % 1000) / 1000.0);
    }
    [[maybe_unused]] ssize_t w = ::write(master, &kEnd, 1);
    // Until the way ends with the receiving end (its side closes).
    drain(master, seen, monotonicSeconds() + 5);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  if (o.why.empty()) analyse(readLog(log), o);
  return o;
}

std::string self() {
  std::error_code e;
  return fs::read_symlink("/proc/self/exe", e).string();
}

std::string userName() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr ? pw->pw_name : "root";
}

std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--receive") return receive(argv[2]);
  char pattern[] = "/tmp/runabench-esc-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  const std::string me = self();
  const std::string term = "TERM=xterm-256color";
  std::vector<Outcome> outcomes;
  auto run = [&](const Way& way) {
    const fs::path log = dir / (way.name.substr(0, way.name.find(' ')) + ".log");
    Way w = way;
    for (auto& a : w.argv) {
      const auto at = a.find("@LOG@");
      if (at != std::string::npos) a.replace(at, 5, log.string());
    }
    w.environment.push_back(term);
    outcomes.push_back(measure(w, log));
  };

  run({"a pseudo-terminal of its own", {me, "--receive", "@LOG@"}, {}, ""});

  if (installed("/usr/bin/tmux")) {
    const fs::path sockets = dir / "tmux";
    fs::create_directory(sockets);
    run({"tmux " + std::string("(its own escape-time)"),
         {"/usr/bin/tmux", "-f", "/dev/null", "-L", "runabench-esc", "new-session", "'" + me + "' --receive '@LOG@'"},
         {"TMUX_TMPDIR=" + sockets.string()},
         ""});
  } else {
    run({"tmux", {}, {}, "tmux is not installed"});
  }

  if (installed("/usr/bin/screen")) {
    const fs::path sockets = dir / "screen";
    fs::create_directory(sockets);
    fs::permissions(sockets, fs::perms::owner_all);
    run({"screen", {"/usr/bin/screen", "-q", "-c", "/dev/null", me, "--receive", "@LOG@"},
         {"SCREENDIR=" + sockets.string()}, ""});
  } else {
    run({"screen", {}, {}, "screen is not installed"});
  }

  const std::string sshName = "ssh over a link of " + fixed(kLinkLatency * 1e3, 0) + " ms each way";
  if (!installed("/usr/sbin/sshd") || !installed("/usr/bin/ssh") || !installed("/usr/bin/ssh-keygen")) {
    run({sshName, {}, {}, "openssh-server or openssh-client is not installed"});
  } else if (::geteuid() != 0) {
    run({sshName, {}, {}, "sshd runs only as root here"});
  } else {
    // A server of its own on the loopback, with keys made for this run.
    const fs::path host = dir / "host", user = dir / "user", config = dir / "sshd_config";
    for (const fs::path& key : {host, user}) {
      const pid_t k = spawn({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key.string()});
      int status = 0;
      ::waitpid(k, &status, 0);
    }
    fs::copy_file(user.string() + ".pub", dir / "authorized_keys");
    ::mkdir("/run/sshd", 0755);  // the server's privilege separation wants it
    const int port = freePort();
    std::ofstream(config) << "ListenAddress 127.0.0.1\nPort " << port << "\nHostKey " << host.string()
                          << "\nAuthorizedKeysFile " << (dir / "authorized_keys").string()
                          << "\nPermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                             "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPidFile none\n"
                             "PrintMotd no\nPrintLastLog no\n";
    const pid_t sshd = spawn({"/usr/sbin/sshd", "-D", "-e", "-f", config.string()});
    const double until = monotonicSeconds() + 5;
    while (!listening(port) && monotonicSeconds() < until) ::usleep(20000);
    {
      DelayLink link(port);
      run({sshName,
           {"/usr/bin/ssh", "-F", "/dev/null", "-tt", "-p", std::to_string(link.port()), "-i", user.string(), "-o",
            "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR", "-o",
            "BatchMode=yes", userName() + "@127.0.0.1", "'" + me + "' --receive '@LOG@'"},
           {},
           listening(port) ? "" : "sshd did not start"});
    }
    ::kill(sshd, SIGTERM);
    int status = 0;
    ::waitpid(sshd, &status, 0);
  }
  std::error_code e;
  fs::remove_all(dir, e);

  std::printf("Whether the rest of a key's sequence comes with its Esc: %d keys a way, sent as a terminal sends\n"
              "them, one write a key, 15 to 45 ms apart; read at the far end as the program reads them.\n",
              kKeys);
  std::printf("%-38s %5s %9s %6s %16s %15s %14s\n", "way", "keys", "sequences", "split", "latest rest, ms",
              "delay, ms", ("misread, " + fixed(kEscapeWait * 1e3, 0) + " ms").c_str());
  double latest = 0;
  for (const Outcome& o : outcomes) {
    if (!o.why.empty()) {
      std::printf("%-38s not measured: %s\n", o.name.c_str(), o.why.c_str());
      continue;
    }
    latest = std::max(latest, o.latest);
    const std::string delay = fixed(o.medianDelay * 1e3, 2) + " / " + fixed(o.longestDelay * 1e3, 2);
    std::printf("%-38s %5d %9d %6d %16s %15s %14d\n", o.name.c_str(), o.sent, o.sequences, o.split,
                fixed(o.latest * 1e3, 3).c_str(), delay.c_str(), o.misread);
  }
  std::printf("split: sequences that came over more than one read; latest rest: the longest from a sequence's\n"
              "Esc to its last byte; delay: from a key's write to its read, median / longest; misread: keys the\n"
              "decoder, with its wait and each read at its time, gives otherwise than from all the bytes at once.\n"
              "The Esc's wait is %s ms; the latest rest of a sequence after its Esc was %s ms.\n",
              fixed(kEscapeWait * 1e3, 0).c_str(), fixed(latest * 1e3, 3).c_str());
  return 0;
}
