#pragma once
// A host around another that takes the program to a place by the keys a
// person would press: while a route is under way, each wait for a key (and
// each pause of the opening picture) is given the route's next key for the
// screen shown, the person's own keys stay in the host beneath, the frames
// on the way are not shown and the pictures' tones not sounded; where the
// route ends, the screen it ended on is shown and the host beneath takes
// over again. The program itself is none the wiser.
#include <filesystem>

#include "hosts/search/guide.h"
#include "pc/host.h"

namespace search {

class GuidedHost : public platform::Host {
 public:
  using Options = Guide::Options;

  GuidedHost(platform::Host& inner, std::filesystem::path directory, Options options = {});

  // Starts a route to `place`, in place of one under way.
  void go(const Place& place) { guide_.go(place); }
  bool routing() const { return guide_.routing(); }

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
  platform::Host& inner_;
  Guide guide_;
};

}  // namespace search
