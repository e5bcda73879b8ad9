#include "tools/log.h"

#include <climits>
#include <cwchar>

#include "errtrap/logfile.h"
#include "pc/cp866.h"
#include "tools/format.h"

namespace runadata {
namespace {

using runa::kRecordLines;
using runa::kRecordWidth;
using runa::kScreenCopyFirst;
using runa::kScreenCopyLast;

void appendShown(std::u32string& out, std::string_view bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == ' ') --end;
  for (std::size_t i = 0; i < end; ++i) out += platform::cp866::glyph(static_cast<std::uint8_t>(bytes[i]));
  out += U'\n';
}

}  // namespace

std::u32string logText(std::string_view bytes) {
  const std::string bar = runa::recordBar();
  std::u32string out;
  // The line of the record last read, from 1; 0 outside a record.
  int line = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    int next = line > 0 && line < kRecordLines ? line + 1 : 0;
    std::string_view text;
    if (next >= kScreenCopyFirst && next <= kScreenCopyLast && bytes.size() - pos >= kRecordWidth + 2 &&
        bytes.substr(pos + kRecordWidth, 2) == "\r\n") {
      text = bytes.substr(pos, kRecordWidth);
      pos += kRecordWidth + 2;
    } else {
      const std::size_t end = bytes.find("\r\n", pos);
      text = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      pos = end == std::string_view::npos ? bytes.size() : end + 2;
    }
    if (next == 0 && text == bar) next = 1;
    line = next;
    appendShown(out, text);
  }
  return out;
}

std::string inLocale(std::u32string_view text, std::size_t& lost) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (const char32_t ch : text) {
    const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state);
    if (n == static_cast<std::size_t>(-1)) {
      state = std::mbstate_t{};
      out += '?';
      ++lost;
    } else {
      out.append(bytes, n);
    }
  }
  return out;
}

std::string log(const std::filesystem::path& file, std::size_t& lost) {
  return inLocale(logText(readRegularFile(file)), lost);
}

}  // namespace runadata
