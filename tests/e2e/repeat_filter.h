#pragma once
// A terminal that takes xterm's terminfo entry but drops repeats (REP, CSI
// digits b), as found: tmux those of any character beyond ASCII, screen
// all of them. As the harness's tap, it takes them out of the program's
// output before libvterm reads it.
#include <string>
#include <string_view>

#include "harness.h"

namespace e2e {

class RepeatDropper {
 public:
  // `keepsAscii`: the repeats of ASCII characters stay (as in tmux).
  explicit RepeatDropper(bool keepsAscii) : keepsAscii_(keepsAscii) {}

  std::string operator()(Terminal&, std::string_view bytes) {
    const std::string in = held_ + std::string(bytes);
    std::string out;
    held_.clear();
    for (std::size_t i = 0; i < in.size();) {
      if (in[i] == '\x1b') {
        std::size_t end = i + 1;
        if (end < in.size() && in[end] == '[') ++end;
        while (end < in.size() && in[end] >= '0' && in[end] <= '9') ++end;
        // Maybe a repeat cut short: it waits for the rest.
        if (end >= in.size()) {
          held_ = in.substr(i);
          break;
        }
        if (in[i + 1] == '[' && in[end] == 'b' && !(keepsAscii_ && before_ < 0x80)) {
          i = end + 1;
          continue;
        }
      }
      before_ = static_cast<unsigned char>(in[i]);
      out += in[i++];
    }
    return out;
  }

 private:
  bool keepsAscii_;
  // Bytes held back (the start of what may be a repeat), and the byte
  // before them: the last of the character a repeat would repeat.
  std::string held_;
  unsigned char before_ = 0;
};

// GNU screen under xterm's entry as far as the program can tell: it drops
// every repeat, and says what it is when asked (its secondary device
// attributes, which libvterm is not given to answer).
class LikeScreen {
 public:
  std::string operator()(Terminal& t, std::string_view bytes) {
    static constexpr std::string_view kQuery = "\x1b[>c";
    std::string out = held_ + repeats_(t, bytes);
    held_.clear();
    for (auto at = out.find(kQuery); at != std::string::npos; at = out.find(kQuery, at)) {
      out.erase(at, kQuery.size());
      t.send("\x1b[>83;40900;0c");
    }
    // The query cut short waits for the rest.
    for (std::size_t n = kQuery.size() - 1; n > 0; --n)
      if (out.size() >= n && std::string_view(out).substr(out.size() - n) == kQuery.substr(0, n)) {
        held_ = out.substr(out.size() - n);
        out.resize(out.size() - n);
        break;
      }
    return out;
  }

 private:
  RepeatDropper repeats_{false};
  std::string held_;
};

}  // namespace e2e
