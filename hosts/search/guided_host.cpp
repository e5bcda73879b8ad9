#include "hosts/search/guided_host.h"

#include "pc/keyboard.h"

namespace search {

GuidedHost::GuidedHost(platform::Host& inner, std::filesystem::path directory, Options options)
    : inner_(inner),
      guide_(std::move(directory), std::move(options),
             [this](const platform::DisplayMemory& memory, platform::Mode mode) { inner_.present(memory, mode); }) {}

void GuidedHost::present(const platform::DisplayMemory& memory, platform::Mode mode) {
  if (!guide_.hold(memory, mode)) inner_.present(memory, mode);
}

void GuidedHost::pollKeys(platform::Keyboard& keyboard) {
  if (!guide_.routing()) inner_.pollKeys(keyboard);
}

void GuidedHost::tone(double frequency, double seconds) {
  if (!guide_.routing()) inner_.tone(frequency, seconds);
}

void GuidedHost::waitInput(platform::Keyboard& keyboard, std::optional<double> deadline) {
  for (;;) {
    if (const auto key = guide_.atWait(keyboard.empty(), deadline.has_value())) {
      keyboard.push(*key);
      return;
    }
    inner_.waitInput(keyboard, deadline);
    if (!keyboard.empty() || (deadline && inner_.now() >= *deadline) || !guide_.asksForPlaces()) return;
  }
}

}  // namespace search
