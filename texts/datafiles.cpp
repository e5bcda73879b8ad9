#include "texts/datafiles.h"

#include <array>

#include "app/numbers.h"
#include "app/state.h"
#include "pc/run_error.h"

namespace runa {
namespace {

constexpr auto kBlankLine = [] {
  std::array<char, kLineField> line{};
  line.fill(' ');
  return line;
}();

}  // namespace

TextLines::TextLines(std::string records, int recordLength)
    : records_(std::move(records)), stride_(static_cast<std::size_t>(recordLength)),
      count_(static_cast<int>(records_.size() / stride_)) {}

std::string_view TextLines::line(int i) const {
  if (i < 1 || i > count()) return {kBlankLine.data(), kBlankLine.size()};
  return std::string_view(records_).substr(static_cast<std::size_t>(i - 1) * stride_, kLineField);
}

// The whole range in one read, cut into lines where it lies: a topic of
// thousands of lines costs one system call, not one per line.
platform::OpenFile readlines(std::string_view file, float f, float n, TextLines& lines) {
  const int count = rnd(n);
  if (count < 0) platform::raiseError(platform::err::kSubscriptOutOfRange);
  lines = TextLines{};
  platform::OpenFile handle(pc.files, file, kTextRecord);
  lines = TextLines(handle.records(rndl(f), static_cast<std::size_t>(count)), kTextRecord);
  return handle;
}

}  // namespace runa

namespace runa {

void writelines(const TextLines& lines) {
  const int rows = rnd(vsot - 2);
  for (int i = 1; i <= rows; ++i) {
    const auto r = static_cast<float>(i);
    pc.locate(rnd(yy + r), rnd(xx + 2));
    pc.print(lines.line(rnd(c + r)));
  }
}

}  // namespace runa
