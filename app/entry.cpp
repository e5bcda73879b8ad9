// The program on the user's terminal: the terminal host built with this
// program's words, one run of the program on it, the exit status as the
// run gives it. The host's own options: --find WORDS lists where the words
// stand in the topics instead of running; --open N[:LINE] runs the program
// and takes it there by its keys.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/host_texts.h"
#include "app/run.h"
#include "app/run_end.h"
#include "errtrap/logfile.h"
#include "pc/cp866.h"
#include "hosts/search/guided_host.h"
#include "hosts/search/listing.h"
#include "hosts/terminal/terminal_host.h"

namespace {

using platform::terminal::NoTerminal;
using platform::terminal::TerminalHost;

// The error trap's report in the user's own terminal once the program's
// screen is gone, so that it can still be read.
void repeatReport(const std::string& report) {
  if (report.empty()) return;
  std::string line = platform::cp866::shownLine(report);
  line += '\n';
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
}

const char* noTerminalNotice(NoTerminal::Reason reason) {
  switch (reason) {
    case NoTerminal::Reason::NotATerminal: return "runa needs a terminal";
    case NoTerminal::Reason::NoModes: return "runa cannot read the terminal's modes";
    case NoTerminal::Reason::UnknownType: return "runa does not know this terminal type";
  }
  return "runa needs a terminal";
}

// After the report, in plain words: which error ended the run and where
// its record is, wherever the program was started from.
void tellEnd(int error, int logFailure) {
  std::error_code failed;
  std::filesystem::path log = std::filesystem::current_path(failed);
  log = failed ? std::filesystem::path(runa::kLogName) : log / runa::kLogName;
  std::fprintf(stderr, "%s\n", runa::errorEndNotice(error, logFailure, log).c_str());
}

TerminalHost::Options hostOptions() {
  TerminalHost::Options options;
#ifdef RUNA_NAIVE_HOST
  // The benchmark's yardstick build: the whole screen for every frame.
  options.naive = true;
#endif
#ifdef RUNA_FAST_CLOCK
  // The tests' own build: the program's clock runs eight times fast.
  options.clockRate = 8;
#endif
  options.tooSmall = runa::tooSmallNotice;
  options.tooLarge = runa::tooLargeNotice;
  options.jobTitle = runa::kPrintJobTitle;
  return options;
}

int wrongUse(const std::string& complaint) {
  std::fprintf(stderr, "runa: %s\nTry 'runa --help' for more information.\n", complaint.c_str());
  return 2;
}

// What the command line asks for: nothing (a run), a search, or a run
// that goes to a place.
struct Request {
  std::optional<std::vector<std::string>> find;
  std::optional<search::Place> open;
  std::optional<std::string> complaint;
};

// An option's value given after '=' or as the next argument.
std::optional<std::string> valueOf(const std::vector<std::string>& args, const std::string& option, std::size_t& i) {
  if (args[i].rfind(option + "=", 0) == 0) return args[i].substr(option.size() + 1);
  if (args[i] == option && i + 1 < args.size()) return args[++i];
  return std::nullopt;
}

Request request(const std::vector<std::string>& args) {
  Request r;
  if (args.empty()) return r;
  std::size_t i = 0;
  if (args[0] == "--find" || args[0].rfind("--find=", 0) == 0) {
    std::vector<std::string> words;
    if (args[0] != "--find") words.push_back(args[0].substr(7));
    words.insert(words.end(), args.begin() + 1, args.end());
    if (words.empty()) r.complaint = "option '--find' needs the words to look for";
    r.find = words;
    return r;
  }
  if (args[0] == "--open" || args[0].rfind("--open=", 0) == 0) {
    const auto value = valueOf(args, "--open", i);
    if (!value) {
      r.complaint = "option '--open' needs a topic and a line (3 or 3:120)";
    } else if (!(r.open = search::parsePlace(*value))) {
      r.complaint = "not a place: '" + *value + "' (a topic from 1 to 15, then a line from 1: 3 or 3:120)";
    } else if (i + 1 < args.size()) {
      r.complaint = "extra operand '" + args[i + 1] + "'";
    }
    return r;
  }
  r.complaint = args[0].rfind('-', 0) == 0 ? "unrecognized option '" + args[0] + "'" : "extra operand '" + args[0] + "'";
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const Request asked = request({argv + 1, argv + argc});
  if (asked.complaint) return wrongUse(*asked.complaint);
  if (asked.find) return search::findCommand(".", *asked.find, "runa");

  std::string report;
  int status = 0, logFailure = 0;
  try {
    TerminalHost host(hostOptions());
    if (asked.open) {
      search::GuidedHost guided(host, ".");
      guided.go(*asked.open);
      status = runa::run(guided, ".", &report, &logFailure);
    } else {
      status = runa::run(host, ".", &report, &logFailure);
    }
    host.close();
  } catch (const NoTerminal& e) {
    std::fprintf(stderr, "%s\n", noTerminalNotice(e.reason));
    return 1;
  } catch (...) {
    // The host is gone by now, and with it the program's screen.
    std::fprintf(stderr, "%s\n", runa::stoppedReason().c_str());
    return runa::kStoppedStatus;
  }
  repeatReport(report);
  // Only the error trap reports: a run left through the menu, or ended by
  // the terminal going away, has nothing to tell.
  if (!report.empty()) tellEnd(status, logFailure);
  return status;
}
