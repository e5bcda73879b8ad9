#pragma once
// A host around another that takes the program to a place by the keys a
// person would press: while a route is under way, each wait for a key (and
// each pause of the opening picture) is given the route's next key for the
// screen shown, the person's own keys stay in the host beneath, the frames
// on the way are not shown and the pictures' tones not sounded; where the
// route ends, the screen it ended on is shown and the host beneath takes
// over again. The program itself is none the wiser.
#include <filesystem>
#include <functional>
#include <optional>

#include "hosts/search/route.h"
#include "pc/host.h"

namespace search {

class GuidedHost : public platform::Host {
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

  GuidedHost(platform::Host& inner, std::filesystem::path directory, Options options = {});

  // Starts a route to `place`, in place of one under way.
  void go(const Place& place);
  bool routing() const { return route_.has_value(); }

  void present(const platform::DisplayMemory& memory, platform::Mode mode) override;
  void pollKeys(platform::Keyboard& keyboard) override;
  void waitInput(platform::Keyboard& keyboard, std::optional<double> deadline) override;
  double now() override { return inner_.now(); }
  platform::LocalTime localTime() override { return inner_.localTime(); }
  void beep() override { inner_.beep(); }
  void tone(double frequency, double seconds) override;
  platform::PrinterDevice& printer() override { return inner_.printer(); }
  bool colourGraphics() override { return inner_.colourGraphics(); }
  platform::FileKeeper* fileKeeper() override { return inner_.fileKeeper(); }

 private:
  void finish(bool arrived, bool endsRun);

  platform::Host& inner_;
  std::filesystem::path directory_;
  Options options_;
  std::optional<Route> route_;
  // The frame presented last, and whether the host beneath has yet to see it.
  platform::DisplayMemory shown_{};
  platform::Mode shownMode_ = platform::Mode::Text;
  bool anyShown_ = false, held_ = false;
  bool textSeen_ = false;
  bool leavingTold_ = false;
};

}  // namespace search
