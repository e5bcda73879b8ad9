#include "hosts/search/route.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "app/menu_titles.h"
#include "pc/cp866.h"

namespace search {
namespace {

using platform::charKey;
using platform::extendedKey;
using platform::KeyEvent;
namespace scan = platform::scan;

const KeyEvent kEnter = charKey(13), kEsc = charKey(27);

// More keys than any place takes (the opening picture, the menu and 500
// pages of the longest topic): past them the route has gone astray.
constexpr int kMostKeys = 1200;
// Screens in a row that the route does not know (the credits are one).
constexpr int kMostStrange = 2;

std::optional<int> number(std::string_view digits) {
  int value = 0;
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The view of a text `lines` long in a window of `rows` rows, after a key.
struct Scroll {
  KeyEvent key;
  int (*apply)(int view, int rows, int top);
};
const std::array<Scroll, 6> kScrolls = {{
    {extendedKey(scan::kHome), [](int, int, int) { return 0; }},
    {extendedKey(scan::kEnd), [](int, int, int top) { return top; }},
    {extendedKey(scan::kPgDn), [](int v, int rows, int top) { return std::min(v + rows, top); }},
    {extendedKey(scan::kPgUp), [](int v, int rows, int) { return std::max(v - rows, 0); }},
    {extendedKey(scan::kDown), [](int v, int, int top) { return std::min(v + 1, top); }},
    {extendedKey(scan::kUp), [](int v, int, int) { return std::max(v - 1, 0); }},
}};

// The first key of the fewest that take the view from `from` to `to`.
KeyEvent firstKey(int from, int to, int rows, int top) {
  std::vector<int> firstOf(static_cast<std::size_t>(top + 1), -1);
  // Breadth first: every view is queued once, so a vector serves.
  std::vector<int> queue;
  queue.reserve(static_cast<std::size_t>(top + 1));
  for (std::size_t k = 0; k < kScrolls.size(); ++k) {
    const int v = kScrolls[k].apply(from, rows, top);
    if (v == to) return kScrolls[k].key;
    if (v != from && firstOf[static_cast<std::size_t>(v)] < 0) {
      firstOf[static_cast<std::size_t>(v)] = static_cast<int>(k);
      queue.push_back(v);
    }
  }
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const int at = queue[next];
    for (const auto& s : kScrolls) {
      const int v = s.apply(at, rows, top);
      if (v == from || firstOf[static_cast<std::size_t>(v)] >= 0) continue;
      firstOf[static_cast<std::size_t>(v)] = firstOf[static_cast<std::size_t>(at)];
      if (v == to) return kScrolls[static_cast<std::size_t>(firstOf[static_cast<std::size_t>(v)])].key;
      queue.push_back(v);
    }
  }
  return kScrolls[0].key;
}

}  // namespace

std::optional<Place> parsePlace(std::string_view text) {
  const std::size_t colon = text.find(':');
  const auto topic = number(text.substr(0, colon));
  const auto line = colon == std::string_view::npos ? std::optional<int>(1) : number(text.substr(colon + 1));
  if (!topic || !line || *topic < 1 || *topic > runa::kTopics || *line < 1) return std::nullopt;
  return Place{*topic, *line};
}

std::string placeText(const Place& place) { return std::to_string(place.topic) + ":" + std::to_string(place.line); }

Route::Route(std::filesystem::path directory, Place place) : directory_(std::move(directory)), place_(place) {}

void Route::load() {
  const Reference ref = Reference::load(directory_);
  titles_.clear();
  for (const char* title : runa::kMenuTitles) titles_.push_back(platform::cp866::fromUtf8(title).value_or(""));
  const Topic& target = ref.topic(place_.topic);
  targetOpens_ = target.opens;
  targetLines_ = static_cast<int>(target.lines.size());
  target_ = ShownText(target.lines);
  others_.clear();
  for (const Topic& topic : ref.topics())
    if (topic.number != place_.topic && !topic.lines.empty()) others_.emplace_back(topic.lines);
  others_.emplace_back(ref.menuHelp());
  others_.emplace_back(ref.viewerHelp());
  loaded_ = true;
}

Route::Next Route::next(const platform::DisplayMemory& screen, platform::Mode mode, bool textSeen) {
  if (mode == platform::Mode::Graphics && textSeen) return {Step::Leaving, kEnter};
  if (++keys_ > kMostKeys) return {Step::Lost};
  if (mode == platform::Mode::Graphics) return {Step::Key, kEnter};
  if (!loaded_ || opening_) {
    // The program has just read the topic (its files may have come only
    // now): so does the route. A topic of no lines is there once open.
    load();
    if (std::exchange(opening_, false) && (!targetOpens_ || targetLines_ == 0)) return {Step::Arrived};
  }
  if (const auto bar = menuBar(screen, titles_)) {
    strange_ = 0;
    return inMenu(*bar);
  }
  // The text the screen shows most of: the place's topic, or another text
  // to leave. A line two texts share (a rule, say) shows only a row or two.
  std::optional<ShownText::View> best;
  bool target = false;
  if (const auto view = target_.find(screen)) {
    best = view;
    target = true;
  }
  for (const auto& other : others_)
    if (const auto view = other.find(screen); view && (!best || view->rows > best->rows)) {
      best = view;
      target = false;
    }
  if (best) {
    strange_ = 0;
    return target ? inTopic(*best) : Next{Step::Key, kEsc};
  }
  if (++strange_ > kMostStrange) return {Step::Lost};
  return {Step::Key, kEsc};
}

Route::Next Route::inTopic(const ShownText::View& view) const {
  const int top = std::max(0, targetLines_ - view.rows);
  const int want = std::clamp(place_.line - 1, 0, top);
  if (view.view == want) return {Step::Arrived};
  return {Step::Key, firstKey(view.view, want, view.rows, top)};
}

Route::Next Route::inMenu(int bar) {
  const int wanted = place_.topic;
  if (bar == wanted) {
    if (opened_ == 2) return {Step::Lost};
    ++opened_;
    opening_ = true;
    return {Step::Key, kEnter};
  }
  // The bar by the fewest keys: an arrow, or Home or End first.
  const int entries = static_cast<int>(titles_.size());
  const auto distance = [&](int from) { return std::abs(wanted - from); };
  struct Move {
    KeyEvent key;
    int lands;
  };
  const Move moves[] = {{extendedKey(scan::kDown), std::min(bar + 1, entries)},
                        {extendedKey(scan::kUp), std::max(bar - 1, 1)},
                        {extendedKey(scan::kHome), 1},
                        {extendedKey(scan::kEnd), entries}};
  const Move* best = &moves[0];
  for (const Move& m : moves)
    if (distance(m.lands) < distance(best->lands)) best = &m;
  return {Step::Key, best->key};
}

}  // namespace search
