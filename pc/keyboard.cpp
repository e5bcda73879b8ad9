#include "pc/keyboard.h"

#include "pc/run_error.h"

namespace platform {

std::string Keyboard::look() {
  if (keys_.empty()) return {};
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  if (!key.extended()) {
    std::string typed(1, static_cast<char>(key.ascii));
    // A typed character equal to a function key's string would act as that
    // key (a Russian layout types F9's 227 for one of its letters): it
    // arrives instead as the extended key 0, which no key of the PC sends,
    // so the program takes it for a key without a meaning.
    if (isAssigned(typed)) return std::string(2, '\0');
    return typed;
  }
  const int fn = key.scan - scan::kF1 + 1;
  if (fn >= 1 && fn <= 10 && !assigned_[fn].empty()) return assigned_[fn];
  return std::string{'\0', static_cast<char>(key.scan)};
}

bool Keyboard::isAssigned(std::string_view text) const {
  for (const std::string& s : assigned_)
    if (!s.empty() && s == text) return true;
  return false;
}

void Keyboard::assign(int n, std::string_view text) {
  if (n < 1 || n > 10 || text.size() > 15) raiseError(err::kIllegalFunctionCall);
  assigned_[n] = std::string(text);
}

}  // namespace platform
