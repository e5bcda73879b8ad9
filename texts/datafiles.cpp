#include "texts/datafiles.h"

#include <array>

#include "app/numbers.h"
#include "app/state.h"
#include "platform/run_error.h"

namespace runa {
namespace {

constexpr auto kBlankLine = [] {
  std::array<char, kLineField> line{};
  line.fill(' ');
  return line;
}();

}  // namespace

std::string_view TextLines::line(int i) const {
  if (i < 1 || i > count()) return {kBlankLine.data(), kBlankLine.size()};
  return lines_[static_cast<std::size_t>(i - 1)];
}

platform::OpenFile readlines(std::string_view file, float f, float n, TextLines& lines) {
  const int count = rnd(n);
  if (count < 0) platform::raiseError(platform::err::kSubscriptOutOfRange);
  lines = TextLines{};
  lines.reserve(count);
  platform::OpenFile handle(pc.files, file, kTextRecord);
  const long first = rndl(f);
  for (int i = 1; i <= count; ++i) {
    std::string record = handle.record(first + i - 1);
    record.resize(kLineField);  // the record end is dropped
    lines.add(std::move(record));
  }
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
