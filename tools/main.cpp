// runadata: builds the program's data files from their text sources,
// checks an existing set, writes a set back as sources, finds words in a
// set's topics and shows the program's log as text.
#include <clocale>
#include <cstddef>
#include <exception>
#include <iostream>
#include <langinfo.h>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/search/listing.h"
#include "tools/build.h"
#include "tools/check.h"
#include "tools/dump.h"
#include "tools/format.h"
#include "tools/log.h"

namespace {

// Each command with what it takes, as the usage shows it.
struct Command {
  std::string_view name;
  std::size_t operands;
  bool more;  // the last operand may be repeated
  std::string_view synopsis;
  std::string_view does;
};

constexpr Command kCommands[] = {
    {"build", 2, false, "build <datadir> <outdir>", "the sources -> the three .dat files"},
    {"check", 1, false, "check <dir>", "what is wrong with a set of .dat files"},
    {"dump", 2, false, "dump <dir> <datadir>", "the .dat files -> sources"},
    {"find", 2, true, "find <dir> <words>...", "where words stand in a set's topics"},
    {"log", 1, false, "log <file>", "a log (runa-!!!.err) as text"},
};

std::string usageLine(const Command& command, bool first) {
  std::string line = first ? "usage: runadata " : "       runadata ";
  line += command.synopsis;
  line.append(line.size() < 42 ? 42 - line.size() : 1, ' ');
  return line += std::string(command.does) + "\n";
}

std::string usage() {
  std::string text;
  for (const auto& command : kCommands) text += usageLine(command, &command == kCommands);
  return text;
}

constexpr const char* kOptions =
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "build stops at the first file and line that would not survive the trip\n"
    "(a character outside CP866, a line longer than 69 characters, a missing\n"
    "topic) and writes nothing; check exits 1 when it finds anything wrong;\n"
    "find exits 1 when the words stand nowhere.\n"
    "The log's name holds '!', which bash takes for its history even inside\n"
    "double quotes: write it in single quotes, runadata log 'runa-!!!.err'.\n"
    "See runadata(1).\n";

constexpr const char* kVersion =
    "runadata (RUNA) " RUNA_VERSION "\n"
    "Copyright (c) 2026 The RUNA authors.\n"
    "MIT licence: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr const char* kTry = "Try 'runadata --help' for more information.\n";

// A command line it does not take: what is wrong, and where to look.
int refuse(const std::string& problem, const std::string& usage = {}) {
  std::cerr << "runadata: " << problem << "\n" << usage << kTry;
  return 2;
}

// The command that the command line names with the operands it takes;
// none when it names none, once what is wrong has been said.
const Command* commandOf(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << usage() << kTry;
    return nullptr;
  }
  for (const auto& command : kCommands) {
    if (args[0] != command.name) continue;
    const std::size_t given = args.size() - 1;
    if (given == command.operands || (command.more && given > command.operands)) return &command;
    const std::string name(command.name);
    if (given < command.operands) refuse(name + ": missing operand", usageLine(command, true));
    else refuse(name + ": extra operand '" + args[command.operands + 1] + "'", usageLine(command, true));
    return nullptr;
  }
  refuse("unknown command '" + args[0] + "'");
  return nullptr;
}

int showLog(const std::string& file) {
  // The terminal's encoding is the one the user's locale names.
  std::setlocale(LC_CTYPE, "");
  std::size_t lost = 0;
  std::cout << runadata::log(file, lost) << std::flush;
  if (lost > 0)
    std::cerr << "runadata: " << lost << " characters of the log have no place in this terminal's encoding ("
              << nl_langinfo(CODESET) << ") and show as '?': a UTF-8 locale shows them all\n";
  return 0;
}

int perform(const Command& command, const std::vector<std::string>& args) {
  if (command.name == "build") {
    std::cout << runadata::build(args[1], args[2]) << "\n";
    return 0;
  }
  if (command.name == "check") {
    const auto checked = runadata::check(args[1]);
    for (const auto& finding : checked.findings) std::cout << finding << "\n";
    if (!checked.findings.empty()) return 1;
    std::cout << runadata::summary(args[1], checked) << "\n";
    return 0;
  }
  if (command.name == "dump") {
    std::cout << runadata::dump(args[1], args[2]) << "\n";
    return 0;
  }
  if (command.name == "find")
    return search::findCommand(args[1], std::vector<std::string>(args.begin() + 2, args.end()), "runadata");
  return showLog(args[1]);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usage() << kOptions;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << kVersion;
    return 0;
  }
  // No command takes an option: anything that looks like one is a mistake
  // of the command line, not a file name.
  for (const auto& arg : args)
    if (arg.size() > 1 && arg[0] == '-') return refuse("unrecognized option '" + arg + "'");
  const Command* command = commandOf(args);
  if (command == nullptr) return 2;
  try {
    return perform(*command, args);
  } catch (const runadata::Refusal& refusal) {
    std::cerr << refusal.what() << "\n";
    return 1;
  } catch (const std::exception& failure) {
    std::cerr << "runadata: " << failure.what() << "\n";
    return 1;
  }
}
