#include "hosts/terminal/terminal_answers.h"

#include <charconv>
#include <initializer_list>
#include <vector>

namespace platform::terminal {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
// Answers are short; a longer one is still swallowed whole, but only its
// head is kept for reading.
constexpr std::size_t kKeep = 256;

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

int number(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return -1;
  return value;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string TerminalAnswers::filter(std::string_view input, double now) {
  now_ = now;
  std::string keys;
  keys.reserve(input.size());
  for (const char byte : input) step(byte, keys);
  return keys;
}

void TerminalAnswers::hold(char byte) {
  if (held_.size() < kKeep) held_.push_back(byte);
}

// What was held is not an answer after all: it goes on as keys, and the
// byte that showed it is looked at afresh (it may begin something new).
void TerminalAnswers::notAnswer(char byte, std::string& keys) {
  keys += held_;
  held_.clear();
  state_ = State::Ground;
  step(byte, keys);
}

void TerminalAnswers::step(char byte, std::string& keys) {
  const auto u = static_cast<unsigned char>(byte);
  switch (state_) {
    case State::Ground:
      if (byte == kEsc) {
        held_.assign(1, byte);
        since_ = now_;
        state_ = State::Esc;
      } else {
        keys.push_back(byte);
      }
      return;
    case State::Esc:
      if (byte == '[' || byte == '_') {
        hold(byte);
        state_ = byte == '[' ? State::CsiStart : State::Apc;
      } else {
        notAnswer(byte, keys);
      }
      return;
    case State::CsiStart:
      // ESC [ ? is only ever a reply; ESC [ 6 is PgDn unless it turns out
      // to be the cell size (ESC [ 6 ; h ; w t); ESC [ 0 n is a status
      // report.
      if (byte == '?' || byte == '6' || byte == '0') {
        hold(byte);
        state_ = byte == '?' ? State::CsiReply : byte == '6' ? State::CsiSize : State::CsiStatus;
      } else {
        notAnswer(byte, keys);
      }
      return;
    case State::CsiSize:
      if ((isDigit(byte) || byte == ';') && held_.size() < 32) {
        hold(byte);
      } else if (byte == 't') {
        const auto fields = split(std::string_view(held_).substr(2), ';');
        const int height = fields.size() == 3 ? number(fields[1]) : -1;
        const int width = fields.size() == 3 ? number(fields[2]) : -1;
        if (fields[0] != "6" || height <= 0 || width <= 0) return notAnswer(byte, keys);
        answers_.cell = {width, height};
        complete();
      } else {
        notAnswer(byte, keys);
      }
      return;
    case State::CsiStatus:
      if (byte == 'n') {
        ++answers_.statusReports;
        complete();
      } else {
        notAnswer(byte, keys);
      }
      return;
    case State::CsiReply:
      if (u >= 0x20 && u <= 0x3F) {
        hold(byte);
      } else if (u >= 0x40 && u <= 0x7E) {
        if (byte == 'u') {
          // The keyboard protocol's flags (ESC [ ? flags u).
          if (const int flags = number(std::string_view(held_).substr(3)); flags >= 0) answers_.keyboardFlags = flags;
        } else if (byte == 'c') {
          // Device attributes: the class, then the attributes it has.
          const auto fields = split(std::string_view(held_).substr(3), ';');
          answers_.deviceAttributes = true;
          for (std::size_t i = 1; i < fields.size(); ++i)
            if (number(fields[i]) == 4) answers_.sixel = true;
        }
        complete();
      } else {
        // A broken reply: what came of it is dropped, the byte that broke
        // it starts afresh.
        complete();
        step(byte, keys);
      }
      return;
    case State::Apc:
      if (byte == 'G') {
        hold(byte);
        state_ = State::ApcBody;
      } else {
        notAnswer(byte, keys);  // Alt+_ and the next key
      }
      return;
    case State::ApcBody:
      if (byte == kEsc) {
        state_ = State::ApcEsc;
      } else if (byte == kBel) {
        state_ = State::ApcEsc;
        step('\\', keys);
      } else {
        hold(byte);
      }
      return;
    case State::ApcEsc: {
      // "i=31;OK" is the kitty query's success; anything else is an error.
      const auto body = std::string_view(held_).substr(3);
      const auto semicolon = body.find(';');
      if (semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK") {
        for (const auto key : split(body.substr(0, semicolon), ','))
          if (key == "i=31") answers_.kitty = true;
      }
      complete();
      if (byte != '\\') {
        // The reply ended without its terminator; the Esc begins something new.
        step(kEsc, keys);
        step(byte, keys);
      }
      return;
    }
  }
}

void TerminalAnswers::complete() {
  held_.clear();
  state_ = State::Ground;
}

bool TerminalAnswers::mayBeKey() const {
  switch (state_) {
    case State::Esc:
    case State::CsiStart:
    case State::CsiStatus:
    case State::Apc:
      return true;
    case State::CsiSize: {
      // ESC [ 6 ; 5 ~ is Ctrl+PgDn; a second ';' makes it a size answer.
      int separators = 0;
      for (const char c : held_) separators += c == ';';
      return separators < 2;
    }
    default:
      return false;
  }
}

std::optional<double> TerminalAnswers::deadline() const {
  if (held_.empty()) return std::nullopt;
  return since_ + (mayBeKey() ? kEscapeWait : kAnswerRestWait);
}

TerminalAnswers::Released TerminalAnswers::expire(double now) {
  const auto due = deadline();
  if (!due || now < *due) return {};
  Released released{{}, since_};
  if (mayBeKey()) released.keys.swap(held_);
  held_.clear();
  state_ = State::Ground;
  return released;
}

std::string startQueriesFor(std::string_view terminalType, int colours) {
  const auto is = [&](std::initializer_list<std::string_view> families) {
    for (const auto family : families)
      if (terminalType.starts_with(family)) return true;
    return false;
  };
  const bool multiplexer = is({"tmux", "screen"});
  const bool plain = colours < 8 || is({"linux", "ansi", "pcansi", "cons25"});
  std::string queries(kStartQueries);
  const auto leaveOut = [&](std::string_view query) {
    if (const auto at = queries.find(query); at != std::string::npos) queries.erase(at, query.size());
  };
  if (multiplexer || plain) leaveOut(kKittyGraphicsQuery);
  if (plain) {
    leaveOut(kCellSizeQuery);
    leaveOut(kKeyboardFlagsQuery);
  }
  return queries;
}

bool awaitingAnswers(const TerminalAnswers& answers, double sentAt, double now) {
  return !answers.settled() && now < sentAt + kAnswerWait;
}

}  // namespace platform::terminal
