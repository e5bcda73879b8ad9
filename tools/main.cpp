// runadata: builds the program's data files from their text sources,
// checks an existing set, writes a set back as sources and finds words in
// a set's topics.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "hosts/search/listing.h"
#include "tools/build.h"
#include "tools/check.h"
#include "tools/dump.h"
#include "tools/format.h"

namespace {

constexpr const char* kUsage =
    "usage: runadata build <datadir> <outdir>   sources -> runabaza.dat, runalect.dat,\n"
    "                                           runahelp.dat\n"
    "       runadata check <dir>                report what is wrong with a set of .dat files\n"
    "       runadata dump <dir> <datadir>       .dat files -> sources\n"
    "       runadata find <dir> <words>...      where the words stand in a set's topics\n";

constexpr const char* kOptions =
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "build stops at the first file and line that would not survive the trip\n"
    "(a character outside CP866, a line longer than 69 characters, a missing\n"
    "topic) and writes nothing; check exits 1 when it finds anything wrong;\n"
    "find exits 1 when the words stand nowhere.\n"
    "See runadata(1).\n";

constexpr const char* kVersion =
    "runadata (RUNA) " RUNA_VERSION "\n"
    "Copyright (c) 2026 The RUNA authors.\n"
    "MIT licence: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage << kOptions;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << kVersion;
    return 0;
  }
  // No command takes an option: anything that looks like one is a mistake
  // of the command line, not a file name.
  for (const auto& arg : args) {
    if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "runadata: unrecognized option '" << arg << "'\n"
                << "Try 'runadata --help' for more information.\n";
      return 2;
    }
  }
  try {
    if (args.size() == 3 && args[0] == "build") {
      std::cout << runadata::build(args[1], args[2]) << "\n";
      return 0;
    }
    if (args.size() == 2 && args[0] == "check") {
      const auto findings = runadata::check(args[1]);
      for (const auto& finding : findings) std::cout << finding << "\n";
      return findings.empty() ? 0 : 1;
    }
    if (args.size() >= 3 && args[0] == "find")
      return search::findCommand(args[1], std::vector<std::string>(args.begin() + 2, args.end()), "runadata");
    if (args.size() == 3 && args[0] == "dump") {
      std::cout << runadata::dump(args[1], args[2]) << "\n";
      return 0;
    }
  } catch (const runadata::Refusal& refusal) {
    std::cerr << refusal.what() << "\n";
    return 1;
  } catch (const std::exception& failure) {
    std::cerr << "runadata: " << failure.what() << "\n";
    return 1;
  }
  return usage();
}
