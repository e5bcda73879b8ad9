#include "pc/keyboard.h"

#include "pc/run_error.h"

namespace platform {

std::string Keyboard::look() {
  if (keys_.empty()) return {};
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  // A typed character is itself even where it equals a function key's
  // string: the program cannot tell them apart, as on the PC (a Russian
  // layout's у is F9's 227).
  if (!key.extended()) return std::string(1, static_cast<char>(key.ascii));
  const int fn = key.scan - scan::kF1 + 1;
  if (fn >= 1 && fn <= 10 && !assigned_[fn].empty()) return assigned_[fn];
  return std::string{'\0', static_cast<char>(key.scan)};
}

void Keyboard::assign(int n, std::string_view text) {
  if (n < 1 || n > 10 || text.size() > 15) raiseError(err::kIllegalFunctionCall);
  assigned_[n] = std::string(text);
}

}  // namespace platform
