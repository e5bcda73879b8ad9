#pragma once
// What the host around another decides at each wait of the program while
// it takes the program to a place (see guided_host.h): the route under
// way, the frame the program waits on, whether the host beneath has seen
// it, and what to do now. Kept apart from the waiting itself, which a
// page's host does by setting the program's stack aside.
#include <filesystem>
#include <functional>
#include <optional>

#include "hosts/search/route.h"
#include "pc/display_memory.h"
#include "pc/keyboard.h"

namespace search {

class Guide {
 public:
  struct Options {
    // Asked at every wait for a place newly wanted (the page's search);
    // a host beneath that ends a wait early to have it asked (a page does)
    // gets the wait begun again.
    std::function<std::optional<Place>()> wanted;
    // Told where a route ended: whether it arrived, or whether it ends the
    // run instead (the closing picture stood: keys end it, and the place
    // is for the next run to go to).
    std::function<void(const Place&, bool arrived, bool endsRun)> ended;
  };

  // `show` puts a frame held back before the person, when the route ends.
  using Show = std::function<void(const platform::DisplayMemory&, platform::Mode)>;
  Guide(std::filesystem::path directory, Options options, Show show);

  // Starts a route to `place`, in place of one under way.
  void go(const Place& place);
  bool routing() const { return route_.has_value(); }
  bool asksForPlaces() const { return static_cast<bool>(options_.wanted); }

  // A frame presented: whether it is held back from the host beneath
  // (while a route is under way the screens on the way are not shown).
  bool hold(const platform::DisplayMemory& memory, platform::Mode mode);

  // At a wait: the key to press now, if any. `bufferEmpty`: no key waits
  // in the buffer; `deadline`: the wait has a deadline (a pause, or a
  // frame's slot) rather than being one for a key.
  std::optional<platform::KeyEvent> atWait(bool bufferEmpty, bool deadline);

 private:
  void finish(bool arrived);

  std::filesystem::path directory_;
  Options options_;
  Show show_;
  std::optional<Route> route_;
  platform::DisplayMemory shown_{};
  platform::Mode shownMode_ = platform::Mode::Text;
  bool anyShown_ = false, held_ = false;
  bool textSeen_ = false;
  bool leavingTold_ = false;
};

}  // namespace search
