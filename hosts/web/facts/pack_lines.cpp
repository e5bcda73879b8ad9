// runa_pack_lines IN OUT: a file of text records (the lecture or help
// file) as its lines alone, each without the blanks that fill it out and
// without its record end, ended by a line feed: what the page unpacks back
// into the same records, byte for byte. Packed so, the file compresses a
// tenth smaller than its records do. A file that would not come back the
// same (a record end other than the tool's, a line feed in a line) is
// refused, so the site is never built with texts the page would change.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "tools/format.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: runa_pack_lines IN OUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string records{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof()) {
    std::cerr << "runa_pack_lines: cannot read " << argv[1] << '\n';
    return 1;
  }
  const auto length = static_cast<std::size_t>(runa::kTextRecord);
  if (records.size() % length != 0) {
    std::cerr << "runa_pack_lines: " << argv[1] << " is not whole records of " << length << " bytes\n";
    return 1;
  }
  std::string lines;
  for (std::size_t at = 0; at < records.size(); at += length) {
    const std::string_view record(records.data() + at, length);
    std::string_view line = record.substr(0, runa::kLineField);
    const auto end = record.substr(runa::kLineField);
    if (end != runadata::kCrLf || line.find('\n') != std::string_view::npos) {
      std::cerr << "runa_pack_lines: record " << at / length + 1 << " of " << argv[1]
                << " would not come back the same\n";
      return 1;
    }
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.append(line);
    lines += '\n';
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << lines;
  out.close();
  if (!out) {
    std::cerr << "runa_pack_lines: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
