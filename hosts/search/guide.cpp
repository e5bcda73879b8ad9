#include "hosts/search/guide.h"

namespace search {

Guide::Guide(std::filesystem::path directory, Options options, Show show)
    : directory_(std::move(directory)), options_(std::move(options)), show_(std::move(show)) {}

void Guide::go(const Place& place) {
  route_.emplace(directory_, place);
  leavingTold_ = false;
}

bool Guide::hold(const platform::DisplayMemory& memory, platform::Mode mode) {
  shown_ = memory;
  shownMode_ = mode;
  anyShown_ = true;
  textSeen_ = textSeen_ || mode == platform::Mode::Text;
  held_ = held_ || route_.has_value();
  return route_.has_value();
}

std::optional<platform::KeyEvent> Guide::atWait(bool bufferEmpty, bool deadline) {
  if (options_.wanted)
    if (const auto place = options_.wanted()) go(*place);
  // A key goes where the program waits for one: a wait without a deadline,
  // or a pause of a picture, which a key cuts short.
  const bool forKey = !deadline || shownMode_ == platform::Mode::Graphics;
  if (!route_ || !bufferEmpty || !anyShown_ || !forKey) return {};
  const Route::Next next = route_->next(shown_, shownMode_, textSeen_);
  if (next.step == Route::Step::Key) return next.key;
  if (next.step == Route::Step::Leaving) {
    // The closing picture takes keys until its last wait ends the run.
    if (!leavingTold_ && options_.ended) options_.ended(route_->place(), false, true);
    leavingTold_ = true;
    return next.key;
  }
  finish(next.step == Route::Step::Arrived);
  return std::nullopt;
}

void Guide::finish(bool arrived) {
  const Place place = route_->place();
  route_.reset();
  if (held_) show_(shown_, shownMode_);
  held_ = false;
  if (options_.ended) options_.ended(place, arrived, false);
}

}  // namespace search
