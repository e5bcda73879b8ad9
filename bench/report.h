#pragma once
// Tables of figures, printed aligned for the terminal and as Markdown for
// docs/benchmarks.md; and the machine the figures were measured on.
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Table {
  std::string title;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> notes;
};

std::string asText(const Table& table);
std::string asMarkdown(const Table& table);

// Label and value: processor, cores, memory, kernel, system, compiler,
// build, date.
std::vector<std::pair<std::string, std::string>> describeMachine();

// Number formatting for the tables: "-" for a figure that is missing.
std::string fixed(double value, int decimals);
std::string percent(double fraction, int decimals);
// How many times `naive` is `host`.
std::string ratio(double naive, double host);

}  // namespace bench
