// runadata: builds the program's data files from their text sources,
// checks an existing set and writes a set back as sources.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/build.h"
#include "tools/check.h"
#include "tools/dump.h"
#include "tools/format.h"

namespace {

constexpr const char* kUsage =
    "usage: runadata build <datadir> <outdir>   sources -> runabaza.dat, runalect.dat,\n"
    "                                           runahelp.dat\n"
    "       runadata check <dir>                report what is wrong with a set of .dat files\n"
    "       runadata dump <dir> <datadir>       .dat files -> sources\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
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
