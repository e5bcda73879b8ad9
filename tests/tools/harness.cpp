#include "tests/tools/harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include "tests/support/build_tree.h"

extern char** environ;

namespace runadata_test {

Result runadata(const std::vector<std::string>& args) { return runadata(args, {}); }

Result runadata(const std::vector<std::string>& args, const std::vector<std::string>& locale) {
  const TempDir capture;
  // The environment as it is, unless a locale is asked for: then that
  // locale alone, whatever the caller's says.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const bool localeEntry = entry.rfind("LC_", 0) == 0 || entry.rfind("LANG=", 0) == 0 ||
                             entry.rfind("LANGUAGE=", 0) == 0;
    if (locale.empty() || !localeEntry) environment.push_back(entry);
  }
  environment.insert(environment.end(), locale.begin(), locale.end());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string outPath = (capture / "out").string();
  const std::string errPath = (capture / "err").string();

  const std::string program = runatest::built("runadata").string();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
  Result run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  return run;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void SourceTree::write(const fs::path& datadir) const {
  const auto text = [](const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
  };
  fs::create_directories(datadir / "topics");
  for (std::size_t k = 0; k < topics.size(); ++k)
    if (!names[k].empty()) writeFile(datadir / "topics" / names[k], text(topics[k]));
  writeFile(datadir / "help" / "menu.txt", text(menu));
  writeFile(datadir / "help" / "viewer.txt", text(viewer));
}

SourceTree smallSet() {
  SourceTree tree;
  for (int k = 1; k <= 15; ++k) {
    auto& lines = tree.topics[k - 1];
    lines.push_back("Тема " + std::to_string(k));
    for (int i = 1; i <= k % 3; ++i) lines.push_back("строка " + std::to_string(i));
    tree.names[k - 1] = (k < 10 ? "0" : "") + std::to_string(k) + "-t.txt";
  }
  for (int i = 1; i <= 39; ++i) tree.menu.push_back("меню " + std::to_string(i));
  for (int i = 1; i <= 35; ++i) tree.viewer.push_back("вид " + std::to_string(i));
  return tree;
}

std::string record(const std::string& cp866) {
  std::string out = cp866;
  out.resize(69, ' ');
  return out + "\r\n";
}

std::string recordOf(const std::string& bytes, std::size_t k, std::size_t length) {
  return bytes.substr((k - 1) * length, length);
}

void patch(const fs::path& file, std::size_t offset, const std::string& bytes) {
  std::string content = readFile(file);
  content.replace(offset, bytes.size(), bytes);
  writeFile(file, content);
}

}  // namespace runadata_test
