#include "image_terminal.h"

#include <sixel.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "pc/graphics.h"

namespace e2e {

Profile sixelTerminal() {
  Profile p;
  p.name = "sixel";
  p.attributes = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
  p.cellWidth = 10;
  p.cellHeight = 20;
  return p;
}

Profile kittyTerminal() {
  Profile p;
  p.name = "kitty";
  p.attributes = "\x1b[?62;c";
  p.kitty = true;
  p.cellWidth = 10;
  p.cellHeight = 20;
  return p;
}

Profile plainTerminal() {
  Profile p;
  p.name = "plain";
  p.attributes = "\x1b[?1;2c";
  return p;
}

Profile keyboardTerminal() {
  Profile p;
  p.name = "kitty keyboard";
  p.attributes = "\x1b[?62;c";
  p.keyboardFlags = 0;
  return p;
}

Profile silentTerminal() {
  Profile p;
  p.name = "silent";
  p.answers = false;
  return p;
}

namespace {

std::string kittyAnswer(const std::string& id) { return "\x1b_Gi=" + id + ";OK\x1b\\"; }

std::string cellAnswer(const Profile& p) {
  return "\x1b[6;" + std::to_string(p.cellHeight) + ';' + std::to_string(p.cellWidth) + 't';
}

// The control keys of a kitty graphics command ("a=T,i=5;payload").
std::map<std::string, std::string> kittyKeys(std::string_view body) {
  std::map<std::string, std::string> keys;
  body = body.substr(0, body.find(';'));
  while (!body.empty()) {
    const auto comma = body.find(',');
    const std::string_view pair = body.substr(0, comma);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos) keys[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
    if (comma == std::string_view::npos) break;
    body.remove_prefix(comma + 1);
  }
  return keys;
}

// Reads the program's output as a terminal does: escape sequences one by
// one, strings (DCS, APC) whole. Strings never reach the screen emulation
// (libvterm would print an APC's contents as text); all else does.
class Reader {
 public:
  Reader(Profile profile, std::shared_ptr<Received> received)
      : profile_(std::move(profile)), received_(std::move(received)) {
    if (profile_.keyboardFlags) received_->mainScreen.flags = received_->alternateScreen.flags = *profile_.keyboardFlags;
  }

  std::string operator()(Terminal& t, std::string_view bytes) {
    std::string screen;
    for (const char c : bytes) {
      step(t, c, screen);
      ++offset_;
    }
    received_->bytes = offset_;
    return screen;
  }

 private:
  enum class State { Ground, Esc, EscIntermediate, Csi, String, StringEsc };

  void step(Terminal& t, char c, std::string& screen) {
    switch (state_) {
      case State::Ground:
        if (c == '\x1b') {
          state_ = State::Esc;
          start_ = offset_;
        } else {
          screen += c;
          if (static_cast<unsigned char>(c) >= 0x20 && !received_->firstDrawnAt) {
            received_->firstDrawnAt = offset_;
            if (!held_.empty()) send(t, held_);
            held_.clear();
          }
        }
        return;
      case State::Esc:
        if (c == '[') {
          state_ = State::Csi;
          sequence_ = "\x1b[";
        } else if (c == 'P' || c == '_') {
          state_ = State::String;
          sequence_ = std::string("\x1b") + c;
        } else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x2F) {
          // ESC ( B and the like: one byte more ends it.
          state_ = State::EscIntermediate;
          screen += '\x1b';
          screen += c;
        } else {
          state_ = State::Ground;
          screen += '\x1b';
          screen += c;
        }
        return;
      case State::EscIntermediate:
        screen += c;
        state_ = State::Ground;
        return;
      case State::Csi: {
        sequence_ += c;
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x40 && u <= 0x7E) {
          state_ = State::Ground;
          screen += sequence_;
          csi(t);
        }
        return;
      }
      case State::String:
        sequence_ += c;
        if (c == '\x1b') state_ = State::StringEsc;
        return;
      case State::StringEsc:
        sequence_ += c;
        if (c == '\\') {
          state_ = State::Ground;
          string(t);
        } else {
          state_ = c == '\x1b' ? State::StringEsc : State::String;
        }
        return;
    }
  }

  void answer(Terminal& t, const std::string& bytes) {
    if (!profile_.answers || bytes.empty()) return;
    if (profile_.answersAfterDrawing && !received_->firstDrawnAt) {
      held_ += bytes;
      return;
    }
    send(t, bytes);
  }

  void send(Terminal& t, const std::string& bytes) {
    if (!received_->answeredAt) received_->answeredAt = offset_;
    if (profile_.answerDelay > 0) t.sendLater(bytes, profile_.answerDelay);
    else t.send(bytes);
  }

  void query() {
    if (!received_->firstQueryAt) received_->firstQueryAt = seconds();
  }

  void csi(Terminal& t) {
    const std::string_view s = sequence_;
    if (s == "\x1b[c" || s == "\x1b[0c") {
      query();
      ++received_->attributeQueries;
      answer(t, profile_.attributes);
    } else if (s == "\x1b[16t") {
      query();
      ++received_->cellQueries;
      if (profile_.cellWidth > 0) answer(t, cellAnswer(profile_));
    } else if (s == "\x1b[5n") {
      ++received_->statusQueries;
      answer(t, "\x1b[0n");
    } else if (s == "\x1b[?1049h" || s == "\x1b[?1047h" || s == "\x1b[?47h") {
      received_->alternate = true;
    } else if (s == "\x1b[?1049l" || s == "\x1b[?1047l" || s == "\x1b[?47l") {
      received_->alternate = false;
    } else if (s.back() == 'u' && profile_.keyboardFlags && s.size() >= 3) {
      keyboard(t, s.substr(2, s.size() - 3));
    } else if (s.size() >= 3 && s.substr(s.size() - 2) == "2J") {
      received_->clears.push_back(start_);
    } else if (s.back() == 'H' || s.back() == 'f') {
      const std::string_view params = s.substr(2, s.size() - 3);
      const auto semicolon = params.find(';');
      row_ = std::atoi(std::string(params.substr(0, semicolon)).c_str());
      column_ = semicolon == std::string_view::npos ? 1 : std::atoi(std::string(params.substr(semicolon + 1)).c_str());
      row_ = row_ < 1 ? 0 : row_ - 1;
      column_ = column_ < 1 ? 0 : column_ - 1;
    }
  }

  // kitty's keyboard protocol: CSI ? u asks for the flags, CSI > f u pushes
  // f, CSI < n u pops n (one when not given; an emptied stack leaves the
  // flags 0), CSI = f ; m u sets (1), adds (2) or removes (3) flags.
  void keyboard(Terminal& t, std::string_view params) {
    KeyboardModes& modes = received_->alternate ? received_->alternateScreen : received_->mainScreen;
    const auto number = [](std::string_view digits, int otherwise) {
      return digits.empty() ? otherwise : std::atoi(std::string(digits).c_str());
    };
    if (params == "?") {
      ++received_->keyboardQueries;
      answer(t, "\x1b[?" + std::to_string(modes.flags) + "u");
    } else if (!params.empty() && params[0] == '>') {
      ++received_->keyboardPushes;
      modes.stack.push_back(modes.flags);
      modes.flags = number(params.substr(1), 0);
    } else if (!params.empty() && params[0] == '<') {
      ++received_->keyboardPops;
      for (int n = number(params.substr(1), 1); n > 0; --n) {
        if (modes.stack.empty()) {
          modes.flags = 0;
          break;
        }
        modes.flags = modes.stack.back();
        modes.stack.pop_back();
      }
    } else if (!params.empty() && params[0] == '=') {
      const auto semicolon = params.find(';');
      const int flags = number(params.substr(1, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - 1), 0);
      const int how = semicolon == std::string_view::npos ? 1 : number(params.substr(semicolon + 1), 1);
      modes.flags = how == 2 ? (modes.flags | flags) : how == 3 ? (modes.flags & ~flags) : flags;
    }
  }

  void string(Terminal& t) {
    if (sequence_.compare(0, 2, "\x1bP") == 0) {
      if (sequence_.find('q') != std::string::npos)
        received_->images.push_back({SentImage::Kind::Sixel, start_, row_, column_, sequence_});
      return;
    }
    if (sequence_.compare(0, 3, "\x1b_G") != 0) return;
    const std::string_view body = std::string_view(sequence_).substr(3, sequence_.size() - 5);
    const auto keys = kittyKeys(body);
    const auto action = keys.find("a");
    if (action != keys.end() && action->second == "q") {
      query();
      ++received_->kittyQueries;
      const auto id = keys.find("i");
      if (profile_.kitty) answer(t, kittyAnswer(id == keys.end() ? "0" : id->second));
    } else if (action != keys.end() && action->second == "d") {
      received_->kittyDeletes.push_back(start_);
    } else if (action != keys.end() && (action->second == "T" || action->second == "t")) {
      received_->images.push_back({SentImage::Kind::Kitty, start_, row_, column_, sequence_});
    } else if (action == keys.end() && !received_->images.empty() &&
               received_->images.back().kind == SentImage::Kind::Kitty) {
      // The next chunk of the image being sent.
      received_->images.back().bytes += sequence_;
    }
  }

  Profile profile_;
  std::shared_ptr<Received> received_;
  State state_ = State::Ground;
  std::string sequence_, held_;
  std::size_t offset_ = 0, start_ = 0;
  int row_ = 0, column_ = 0;
};

ShownImage decodeSixel(const std::string& bytes) {
  std::string copy = bytes;
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colours = 0;
  const SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                              static_cast<int>(copy.size()), &pixels, &width, &height, &palette,
                                              &colours, nullptr);
  const std::unique_ptr<unsigned char, decltype(&std::free)> ownPixels(pixels, &std::free);
  const std::unique_ptr<unsigned char, decltype(&std::free)> ownPalette(palette, &std::free);
  if (!SIXEL_SUCCEEDED(status) || width <= 0 || height <= 0) throw std::runtime_error("libsixel cannot decode it");
  ShownImage shown;
  shown.width = width;
  shown.height = height;
  // Half a percent of 255 either way, and the decoder's own rounding.
  shown.tolerance = 2;
  shown.pixels.reserve(static_cast<std::size_t>(width * height));
  for (int i = 0; i < width * height; ++i) {
    const int c = pixels[i];
    if (c >= colours) throw std::runtime_error("a pixel of no colour register");
    shown.pixels.push_back({palette[c * 3], palette[c * 3 + 1], palette[c * 3 + 2]});
  }
  return shown;
}

ShownImage decodeKitty(const std::string& bytes) {
  std::string payload;
  std::map<std::string, std::string> first;
  std::size_t at = 0;
  bool more = true;
  while (at < bytes.size()) {
    if (!more) throw std::runtime_error("a chunk after the last one");
    const auto end = bytes.find("\x1b\\", at);
    if (bytes.compare(at, 3, "\x1b_G") != 0 || end == std::string::npos) throw std::runtime_error("not a kitty command");
    const std::string_view body = std::string_view(bytes).substr(at + 3, end - at - 3);
    const auto keys = kittyKeys(body);
    if (at == 0) first = keys;
    const auto m = keys.find("m");
    more = m != keys.end() && m->second == "1";
    const auto semicolon = body.find(';');
    if (semicolon != std::string_view::npos) payload += body.substr(semicolon + 1);
    at = end + 2;
  }
  if (more) throw std::runtime_error("the image was never finished");
  if (first["f"] != "24" || first["o"] != "z") throw std::runtime_error("not zlib-compressed RGB");
  ShownImage shown;
  shown.width = std::atoi(first["s"].c_str());
  shown.height = std::atoi(first["v"].c_str());
  shown.columns = std::atoi(first["c"].c_str());
  shown.rows = std::atoi(first["r"].c_str());
  const auto packed = unbase64(payload);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(shown.width * shown.height * 3));
  uLongf size = static_cast<uLongf>(rgb.size());
  if (uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || size != rgb.size())
    throw std::runtime_error("the payload does not inflate to the image's size");
  for (std::size_t i = 0; i < rgb.size(); i += 3) shown.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return shown;
}

}  // namespace

std::vector<std::uint8_t> unbase64(std::string_view s) {
  if (s.size() % 4 != 0) throw std::runtime_error("base64 length");
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    throw std::runtime_error("not base64");
  };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < s.size(); i += 4) {
    const int pad = (s[i + 3] == '=') + (s[i + 2] == '=');
    if (pad > 0 && i + 4 != s.size()) throw std::runtime_error("padding inside");
    const unsigned v = unsigned(value(s[i])) << 18 | unsigned(value(s[i + 1])) << 12 |
                       (pad < 2 ? unsigned(value(s[i + 2])) << 6 : 0u) | (pad < 1 ? unsigned(value(s[i + 3])) : 0u);
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

std::string answersOf(const Profile& profile) {
  std::string out;
  if (profile.kitty) out += kittyAnswer("31");
  if (profile.cellWidth > 0) out += cellAnswer(profile);
  return out + profile.attributes;
}

std::optional<std::size_t> Received::takenAwayAfter(std::size_t at) const {
  std::optional<std::size_t> first;
  for (const auto* list : {&kittyDeletes, &clears})
    for (const std::size_t offset : *list)
      if (offset > at && (!first || offset < *first)) first = offset;
  return first;
}

std::shared_ptr<const Received> script(TerminalOptions& options, const Profile& profile) {
  auto received = std::make_shared<Received>();
  options.vtermAnswers = false;
  // Where the cursor stands it tells as any terminal does, from the
  // screen libvterm keeps.
  options.vtermCursorReports = profile.answers;
  options.tap = Reader(profile, received);
  if (profile.windowPixels) {
    options.cellWidth = profile.cellWidth;
    options.cellHeight = profile.cellHeight;
  }
  return received;
}

ShownImage decodeImage(const SentImage& image) {
  return image.kind == SentImage::Kind::Sixel ? decodeSixel(image.bytes) : decodeKitty(image.bytes);
}

int differingPixels(const ShownImage& shown, const platform::DisplayMemory& memory) {
  const auto near = [&](int a, int b) { return a - b <= shown.tolerance && b - a <= shown.tolerance; };
  int wrong = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const int colour = platform::getPixel(memory, x * 320 / shown.width, y * 200 / shown.height);
      const platform::terminal::Rgb& got = shown.pixels[static_cast<std::size_t>(y * shown.width + x)];
      const platform::terminal::Rgb& want = platform::terminal::kCgaColours[static_cast<std::size_t>(colour)];
      wrong += !(near(got.red, want.red) && near(got.green, want.green) && near(got.blue, want.blue));
    }
  return wrong;
}

}  // namespace e2e
