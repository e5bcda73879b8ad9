#pragma once
// Asking the terminal at start what it can do (show images, tell Esc apart
// by kitty's keyboard protocol, report its status), and taking its answers
// out of the input, so that no answer byte ever reaches the program as a
// key.
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace platform::terminal {

// Sent once at start, in this order: the kitty graphics query, the size of a
// cell in pixels, the keyboard protocol's flags, the mode of left and right
// margins (VT420's DECLRMM, asked by DECRQM), a status report, the
// secondary device attributes (what kind of terminal it is), the device
// attributes. Every terminal answers the device attributes, and answers in
// the order asked, so once that answer is in nothing more is coming: a
// terminal that answered it but not the kitty query does not show kitty
// images, nor speaks the keyboard protocol if it left the flags unanswered.
inline constexpr std::string_view kStartQueries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[?u"
    "\x1b[?69$p"
    "\x1b[5n"
    "\x1b[>c"
    "\x1b[c";
// Those of them that not every terminal is asked.
inline constexpr std::string_view kKittyGraphicsQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view kCellSizeQuery = "\x1b[16t";
inline constexpr std::string_view kKeyboardFlagsQuery = "\x1b[?u";
inline constexpr std::string_view kMarginsQuery = "\x1b[?69$p";
inline constexpr std::string_view kKindQuery = "\x1b[>c";
static_assert(kStartQueries.find(kKittyGraphicsQuery) != std::string_view::npos &&
              kStartQueries.find(kKindQuery) != std::string_view::npos &&
              kStartQueries.find(kCellSizeQuery) != std::string_view::npos &&
              kStartQueries.find(kKeyboardFlagsQuery) != std::string_view::npos &&
              kStartQueries.find(kMarginsQuery) != std::string_view::npos);

// The mode that lets a terminal keep left and right margins, on and off.
inline constexpr std::string_view kMarginsOn = "\x1b[?69h", kMarginsOff = "\x1b[?69l";

// The queries for a terminal of the given type (its terminfo name, and the
// colours its entry gives, 0 or less for none): each only where the
// terminal could answer it. A terminal multiplexer (tmux, screen) shows no
// images, and takes the kitty query, an APC string, for the title of its
// window: it is not asked that. A console (the Linux console, an ANSI
// console) or a terminal without colours (a VT100 or VT220, a monochrome
// xterm) is no graphical terminal of today: it shows no images and speaks
// none of kitty's protocols, and a console or a real VT may print what it
// does not know. It is asked only for its status and its attributes (not
// what kind it is, which only terminals of today tell).
// `repeatProbe`, where the host would use repeats, goes first to any
// terminal but those.
std::string startQueriesFor(std::string_view terminalType, int colours, std::string_view repeatProbe = {});

// How long answers to those queries still count: the host draws at once
// and changes to what the terminal can do when its answers come in.
inline constexpr double kAnswerWait = 1.0;

struct CellPixels {
  int width = 0, height = 0;
  bool known() const { return width > 0 && height > 0; }
  friend bool operator==(const CellPixels&, const CellPixels&) = default;
};

struct ImageAnswers {
  bool deviceAttributes = false;  // the device attributes answer has come
  bool sixel = false;             // ... and it lists attribute 4
  bool kitty = false;             // the kitty query was answered OK
  CellPixels cell;                // the cell size answer, when one came
  // The keyboard protocol's flags, when the terminal answered for them.
  std::optional<int> keyboardFlags;
  // Status reports that came ("all is well", ESC [ 0 n), counted.
  int statusReports = 0;
  // Where the cursor stood each time a position report was asked for
  // (rows and columns from 1), in the order asked, as far as they came.
  struct Place {
    int row = 0, column = 0;
    friend bool operator==(const Place&, const Place&) = default;
  };
  std::vector<Place> cursors;
  // The mode of left and right margins as the terminal reported it: 0 not
  // known to it, 1 set, 2 reset, 3 set for good, 4 reset for good.
  std::optional<int> marginsMode;
  // The kind of terminal, the first number of its secondary device
  // attributes (ESC [ > kind ; version ; 0 c), when it gave them.
  std::optional<int> terminalKind;
};

// Asks where the cursor stands once it has been sent as far right and down
// as the screen goes: the answer (ESC [ rows ; columns R) is the size of a
// terminal that does not tell it otherwise.
inline constexpr std::string_view kSizeQuery = "\x1b[9999;9999H\x1b[6n";

// The terminal's answers, read from the control sequences and strings that
// the key decoder finds to be no key: an answer is never taken for a key,
// and an answer that arrives after the host stopped waiting is still read.
class TerminalAnswers {
 public:
  // Reads one whole control sequence or string (a long one as its first
  // bytes and its end); whether it was one of the answers.
  bool take(std::string_view sequence);

  // A cursor position report has been asked for: the next one not yet
  // taken is its answer (one that comes unasked says nothing).
  void expectCursorReport() { ++cursorsAsked_; }

  // The device attributes answer, the last one asked for, is in.
  bool settled() const { return answers_.deviceAttributes; }
  const ImageAnswers& answers() const { return answers_; }

 private:
  bool takeControl(std::string_view parameters, char final);
  ImageAnswers answers_;
  int cursorsAsked_ = 0;
};

// Whether the host should still wait for the answers to queries sent at
// `sentAt` (times in seconds on one clock).
bool awaitingAnswers(const TerminalAnswers& answers, double sentAt, double now);

}  // namespace platform::terminal
