#pragma once
// The way to a place in the texts by the program's own keys: at each wait
// for a key, the key a person would press on the screen shown to get to a
// topic with a given line at the top of its window, from wherever the
// program is. The opening picture and the credits take a key to go on;
// a topic or a help text that is not the place is left with Esc; in the
// menu the bar goes to the topic and Enter opens it; in the topic the view
// moves by pages and lines until the line heads it, or, for a line too near
// the end for that, the last page shows.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/search/reference.h"
#include "hosts/search/screens.h"
#include "pc/display_memory.h"
#include "pc/keyboard.h"

namespace search {

struct Place {
  int topic = 1;  // 1..15
  int line = 1;   // from 1
  friend bool operator==(const Place&, const Place&) = default;
};

// "3" or "3:120", as `runa --open` and the page's address take a place;
// none for anything else (a topic outside 1..15, a line of 0).
std::optional<Place> parsePlace(std::string_view text);
std::string placeText(const Place& place);

class Route {
 public:
  // The texts are read from `directory` when the route first needs them
  // and again once the program has opened the topic, as it reads them
  // itself (a page's files may come only while the program runs).
  Route(std::filesystem::path directory, Place place);

  enum class Step {
    Key,      // press `key`
    Arrived,  // the screen shows the place
    Leaving,  // the closing picture: `key`, and more at each wait, end the run
    Lost,     // the screen is none the route knows, or the keys led nowhere
  };
  struct Next {
    Step step = Step::Lost;
    platform::KeyEvent key{};
  };

  // The next step on the screen the program waits on; `textSeen`: whether
  // the run has shown a text screen yet (a picture before one is the
  // opening picture, after one the closing picture).
  Next next(const platform::DisplayMemory& screen, platform::Mode mode, bool textSeen);

  const Place& place() const { return place_; }

 private:
  void load();
  Next inTopic(const ShownText::View& view) const;
  Next inMenu(int bar);

  std::filesystem::path directory_;
  Place place_;
  bool loaded_ = false;
  std::vector<std::string> titles_;  // CP866
  ShownText target_;
  std::vector<ShownText> others_;  // the other topics and the help texts
  int targetLines_ = 0;
  bool targetOpens_ = false;
  int keys_ = 0, strange_ = 0, opened_ = 0;
  bool opening_ = false;  // Enter has just opened the topic
};

}  // namespace search
