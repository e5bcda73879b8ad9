#include "hosts/search/listing.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "hosts/search/query.h"
#include "pc/cp866.h"

namespace search {
namespace {

constexpr std::string_view kVideoOn = "\x1b[7m", kVideoOff = "\x1b[27m";

// One line of a hit: its number, then its text as the screen shows it
// (a zero byte as a blank, a control code as the PC's picture for it, so
// that no byte of a data file can drive the terminal), the marks put in,
// the blanks at its end dropped.
std::string shownLine(const Hit& hit, std::size_t i, Marks marks) {
  const HitLine& line = hit.lines[i];
  std::string number = std::to_string(line.number);
  std::string out = std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "  ";
  std::string text;
  std::size_t keep = 0;  // the length of text up to its last non-blank
  for (std::size_t k = 0; k < line.text.size(); ++k) {
    for (const Mark& m : hit.marks)
      if (m.line == i && static_cast<std::size_t>(m.start) == k) text += marks == Marks::Video ? kVideoOn : "[";
    const auto byte = static_cast<std::uint8_t>(line.text[k]);
    platform::cp866::appendUtf8(text, platform::cp866::glyph(byte));
    for (const Mark& m : hit.marks)
      if (m.line == i && static_cast<std::size_t>(m.end) == k + 1) text += marks == Marks::Video ? kVideoOff : "]";
    if (byte != ' ' && byte != 0 && byte != 0xFF) keep = text.size();
  }
  text.resize(keep);
  return out + text + "\n";
}

// Text in the encoding the user's locale names, and back. A locale that
// names plain ASCII (the C locale) is taken for UTF-8, which is what
// today's terminals speak whatever the locale says; characters the
// locale's encoding lacks become its nearest (or ?).
class LocaleText {
 public:
  LocaleText() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") != 0 && std::strcmp(codeset, "ANSI_X3.4-1968") != 0)
      codeset_ = codeset;
  }

  std::string out(const std::string& utf8) const {
    return codeset_.empty() ? utf8 : convert(utf8, codeset_ + "//TRANSLIT", "UTF-8");
  }
  std::string in(const std::string& bytes) const {
    return codeset_.empty() ? bytes : convert(bytes, "UTF-8", codeset_);
  }

 private:
  static std::string convert(const std::string& text, const std::string& to, const std::string& from) {
    const iconv_t opened = iconv_open(to.c_str(), from.c_str());
    if (opened == reinterpret_cast<iconv_t>(-1)) return text;
    const std::unique_ptr<void, int (*)(iconv_t)> closer(opened, iconv_close);
    const iconv_t cd = opened;
    std::string result;
    char* inPtr = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
      result.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
        // A byte that cannot be taken: a question mark, and on.
        result += '?';
        ++inPtr;
        --inLeft;
      }
    }
    return result;
  }

  std::string codeset_;
};

bool showsVideo() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

std::string listing(const Found& found, Marks marks) {
  std::string out;
  for (const Hit& hit : found.hits) {
    out += std::to_string(hit.topic) + ":" + std::to_string(hit.line) + "  " + std::string(hit.title) + "\n";
    for (std::size_t i = 0; i < hit.lines.size(); ++i) out += shownLine(hit, i, marks);
  }
  return out;
}

int findCommand(const std::filesystem::path& directory, const std::vector<std::string>& words,
                std::string_view program) {
  const LocaleText locale;
  std::string query;
  for (const auto& word : words) query += (query.empty() ? "" : " ") + locale.in(word);
  const std::string name(program);
  if (parseQuery(query).empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), locale.out("nothing to find in '" + query + "'").c_str());
    return 2;
  }
  Reference reference = Reference::load(directory);
  if (!reference.unread().empty()) {
    for (const auto& [path, error] : reference.unread())
      std::fprintf(stderr, "%s: %s\n", name.c_str(),
                   locale.out(path + ": cannot be read: " + (error ? std::strerror(error) : "not a file")).c_str());
    return 2;
  }
  const Index index(std::move(reference));
  const Found found = find(index, query);
  const std::string text = locale.out(listing(found, showsVideo() ? Marks::Video : Marks::Brackets));
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), locale.out("cannot write what was found: " +
                                                              std::string(std::strerror(errno))).c_str());
    return 2;
  }
  return found.hits.empty() ? 1 : 0;
}

}  // namespace search
