#include "tests/support/build_tree.h"

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

namespace runatest {
namespace {

constexpr const char* kListName = "runa-test-paths";

std::map<std::string, std::filesystem::path, std::less<>> readList() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot tell where this program is: " + ec.message());
  for (fs::path dir = self.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    std::ifstream in(dir / kListName);
    if (in) {
      std::map<std::string, fs::path, std::less<>> list;
      for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) list[line.substr(0, equals)] = line.substr(equals + 1);
      }
      return list;
    }
    if (dir == dir.root_path()) break;
  }
  throw std::runtime_error(std::string("no ") + kListName + " above " + self.string() +
                           ": run the programs where the build tree made them");
}

}  // namespace

std::filesystem::path built(std::string_view name) {
  static const auto list = readList();
  const auto it = list.find(name);
  if (it == list.end())
    throw std::runtime_error(std::string(kListName) + " names no " + std::string(name) + " (not built in this tree)");
  return it->second;
}

}  // namespace runatest
