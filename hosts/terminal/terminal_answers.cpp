#include "hosts/terminal/terminal_answers.h"

#include <charconv>
#include <initializer_list>
#include <vector>

namespace platform::terminal {
namespace {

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

}  // namespace

bool TerminalAnswers::take(std::string_view sequence) {
  if (sequence.starts_with("\x1b[") && sequence.size() >= 3)
    return takeControl(sequence.substr(2, sequence.size() - 3), sequence.back());
  // The kitty graphics query's answer: "i=31;OK" for success, anything else
  // an error; ended by ESC \ or BEL.
  if (!sequence.starts_with("\x1b_G")) return false;
  std::string_view body = sequence.substr(3);
  body.remove_suffix(body.ends_with("\x1b\\") ? 2 : body.ends_with('\x07') ? 1 : 0);
  const auto semicolon = body.find(';');
  if (semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK") {
    for (const auto key : split(body.substr(0, semicolon), ','))
      if (key == "i=31") answers_.kitty = true;
  }
  return true;
}

bool TerminalAnswers::takeControl(std::string_view parameters, char final) {
  if (parameters.starts_with('>') && final == 'c') {
    const int kind = number(split(parameters.substr(1), ';').front());
    if (kind < 0) return false;
    answers_.terminalKind = kind;
    return true;
  }
  if (parameters.starts_with('?')) {
    const std::string_view fields = parameters.substr(1);
    if (final == 'u') {
      // The keyboard protocol's flags (ESC [ ? flags u).
      if (const int flags = number(fields); flags >= 0) answers_.keyboardFlags = flags;
      return true;
    }
    if (final == 'y' && fields.ends_with('$')) {
      // A mode's report (ESC [ ? mode ; value $ y): the margins' is the
      // one asked for.
      const auto values = split(fields.substr(0, fields.size() - 1), ';');
      if (values.size() != 2) return false;
      if (number(values[0]) == 69 && number(values[1]) >= 0) answers_.marginsMode = number(values[1]);
      return true;
    }
    if (final == 'c') {
      // Device attributes: the class, then the attributes it has.
      const auto values = split(fields, ';');
      answers_.deviceAttributes = true;
      for (std::size_t i = 1; i < values.size(); ++i)
        if (number(values[i]) == 4) answers_.sixel = true;
      return true;
    }
    return false;
  }
  if (final == 'n' && parameters == "0") {
    ++answers_.statusReports;
    return true;
  }
  if (final == 'R' && cursorsAsked_ > 0) {
    const auto fields = split(parameters, ';');
    const int row = fields.size() == 2 ? number(fields[0]) : -1;
    const int column = fields.size() == 2 ? number(fields[1]) : -1;
    if (row <= 0 || column <= 0) return false;
    --cursorsAsked_;
    answers_.cursors.push_back(ImageAnswers::Place{row, column});
    return true;
  }
  if (final == 't') {
    // The size of a cell in pixels: ESC [ 6 ; height ; width t.
    const auto fields = split(parameters, ';');
    const int height = fields.size() == 3 ? number(fields[1]) : -1;
    const int width = fields.size() == 3 ? number(fields[2]) : -1;
    if (fields[0] != "6" || height <= 0 || width <= 0) return false;
    answers_.cell = {width, height};
    return true;
  }
  return false;
}

std::string startQueriesFor(std::string_view terminalType, int colours, std::string_view repeatProbe) {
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
    leaveOut(kMarginsQuery);
    leaveOut(kKindQuery);
    return queries;
  }
  return std::string(repeatProbe) + queries;
}

bool awaitingAnswers(const TerminalAnswers& answers, double sentAt, double now) {
  return !answers.settled() && now < sentAt + kAnswerWait;
}

}  // namespace platform::terminal
