#include "report.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>

namespace bench {
namespace {

// Columns on the terminal count characters, not UTF-8 bytes.
std::size_t width(const std::string& text) {
  std::size_t n = 0;
  for (const char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

std::string pad(const std::string& text, std::size_t to, bool right) {
  const std::size_t w = width(text);
  const std::string fill(to > w ? to - w : 0, ' ');
  return right ? fill + text : text + fill;
}

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The output of a command, or nothing when it cannot run.
std::string commandOutput(const char* command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command, "r"), ::pclose);
  if (!pipe) return "";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

std::map<std::string, std::string> lscpu() {
  std::map<std::string, std::string> fields;
  const std::string out = commandOutput("LC_ALL=C lscpu 2>/dev/null");
  std::size_t start = 0;
  while (start < out.size()) {
    const auto end = out.find('\n', start);
    const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const auto colon = line.find(':');
    if (colon != std::string::npos) fields[trim(line.substr(0, colon))] = trim(line.substr(colon + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

std::string fileField(const char* path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return trim(line.substr(key.size()));
  return "";
}

}  // namespace

std::string asText(const Table& table) {
  std::vector<std::size_t> widths(table.header.size(), 0);
  auto measure = [&](const std::vector<std::string>& row) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) widths[i] = std::max(widths[i], width(row[i]));
  };
  measure(table.header);
  for (const auto& row : table.rows) measure(row);
  std::string out = table.title + "\n";
  auto line = [&](const std::vector<std::string>& row) {
    std::string text;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const std::string cell = i < row.size() ? row[i] : "";
      // The first column names the figure and the last gives the goal;
      // the numbers between stand right-aligned.
      text += "  " + pad(cell, widths[i], i != 0 && i + 1 != widths.size());
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
  };
  line(table.header);
  for (const auto& row : table.rows) line(row);
  for (const auto& note : table.notes) out += "  " + note + "\n";
  return out;
}

std::string asMarkdown(const Table& table) {
  std::string out = "## " + table.title + "\n\n";
  auto line = [&](const std::vector<std::string>& row) {
    std::string text = "|";
    for (std::size_t i = 0; i < table.header.size(); ++i) text += " " + (i < row.size() ? row[i] : "") + " |";
    out += text + "\n";
  };
  line(table.header);
  std::string rule = "|";
  for (std::size_t i = 0; i < table.header.size(); ++i) rule += i == 0 || i + 1 == table.header.size() ? "---|" : "---:|";
  out += rule + "\n";
  for (const auto& row : table.rows) line(row);
  for (const auto& note : table.notes) out += "\n" + note + "\n";
  return out + "\n";
}

std::vector<std::pair<std::string, std::string>> describeMachine() {
  std::vector<std::pair<std::string, std::string>> m;
  auto cpu = lscpu();
  std::string processor = cpu["Model name"];
  if (processor.empty()) processor = fileField("/proc/cpuinfo", "model name\t:");
  if (!cpu["Hypervisor vendor"].empty()) processor += " (virtual machine, " + cpu["Hypervisor vendor"] + ")";
  m.emplace_back("processor", processor.empty() ? "unknown" : processor);
  std::string cores = cpu["CPU(s)"].empty() ? std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) : cpu["CPU(s)"];
  if (!cpu["Thread(s) per core"].empty()) cores += " (" + cpu["Thread(s) per core"] + " thread(s) per core)";
  m.emplace_back("cores", cores);
  const std::string memory = fileField("/proc/meminfo", "MemTotal:");
  if (!memory.empty()) {
    const double kb = std::atof(memory.c_str());
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", kb / (1024.0 * 1024.0));
    m.emplace_back("memory", text);
  }
  utsname u{};
  ::uname(&u);
  m.emplace_back("kernel", std::string(u.sysname) + " " + u.release + " " + u.machine);
  std::string system = fileField("/etc/os-release", "PRETTY_NAME=");
  if (system.size() >= 2 && system.front() == '"') system = system.substr(1, system.size() - 2);
  if (!system.empty()) m.emplace_back("system", system);
  m.emplace_back("compiler", RUNA_COMPILER);
  m.emplace_back("build", std::string(RUNA_BUILD_TYPE) + " (" + trim(RUNA_BUILD_FLAGS) + ")");
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", &tm);
  m.emplace_back("date", date);
  return m;
}

std::string fixed(double value, int decimals) {
  if (std::isnan(value)) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string percent(double fraction, int decimals) {
  if (std::isnan(fraction)) return "-";
  return fixed(fraction * 100, decimals) + " %";
}

std::string ratio(double naive, double host) {
  if (std::isnan(naive) || std::isnan(host)) return "-";
  if (!(host > 0)) return naive > 0 ? "naive only" : "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", naive / host);
  return text;
}

}  // namespace bench
