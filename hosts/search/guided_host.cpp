#include "hosts/search/guided_host.h"

#include "pc/keyboard.h"

namespace search {

GuidedHost::GuidedHost(platform::Host& inner, std::filesystem::path directory, Options options)
    : inner_(inner), directory_(std::move(directory)), options_(std::move(options)) {}

void GuidedHost::go(const Place& place) {
  route_.emplace(directory_, place);
  leavingTold_ = false;
}

void GuidedHost::present(const platform::DisplayMemory& memory, platform::Mode mode) {
  shown_ = memory;
  shownMode_ = mode;
  anyShown_ = true;
  textSeen_ = textSeen_ || mode == platform::Mode::Text;
  if (route_)
    held_ = true;
  else
    inner_.present(memory, mode);
}

void GuidedHost::pollKeys(platform::Keyboard& keyboard) {
  if (!route_) inner_.pollKeys(keyboard);
}

void GuidedHost::tone(double frequency, double seconds) {
  if (!route_) inner_.tone(frequency, seconds);
}

void GuidedHost::waitInput(platform::Keyboard& keyboard, std::optional<double> deadline) {
  for (;;) {
    if (options_.wanted)
      if (const auto place = options_.wanted()) go(*place);
    // A key goes where the program waits for one: a wait without a
    // deadline, or a pause of a picture, which a key cuts short.
    const bool forKey = !deadline || shownMode_ == platform::Mode::Graphics;
    if (route_ && keyboard.empty() && anyShown_ && forKey) {
      const Route::Next next = route_->next(shown_, shownMode_, textSeen_);
      if (next.step == Route::Step::Key) {
        keyboard.push(next.key);
        return;
      }
      if (next.step == Route::Step::Leaving) {
        // The closing picture takes keys until its last wait ends the run.
        keyboard.push(next.key);
        if (!leavingTold_ && options_.ended) options_.ended(route_->place(), false, true);
        leavingTold_ = true;
        return;
      }
      finish(next.step == Route::Step::Arrived, false);
    }
    inner_.waitInput(keyboard, deadline);
    if (!keyboard.empty() || (deadline && inner_.now() >= *deadline) || !options_.wanted) return;
  }
}

void GuidedHost::finish(bool arrived, bool endsRun) {
  const Place place = route_->place();
  route_.reset();
  if (held_) inner_.present(shown_, shownMode_);
  held_ = false;
  if (options_.ended) options_.ended(place, arrived, endsRun);
}

}  // namespace search
