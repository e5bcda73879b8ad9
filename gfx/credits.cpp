#include <string>

#include "app/label.h"
#include "app/numbers.h"
#include "app/procedures.h"
#include "app/state.h"
#include "app/text.h"
#include "pc/run_error.h"

namespace runa {
namespace {

// One character of a credit line, from its CP866 code.
std::string creditChar(float code) {
  const int value = rnd(code);
  if (value < 0 || value > 255) platform::raiseError(platform::err::kIllegalFunctionCall);
  return std::string(1, static_cast<char>(value));
}

std::string repeated(const char* utf8, int times) {
  const std::string one = dos(utf8);
  std::string s;
  for (int i = 0; i < times; ++i) s += one;
  return s;
}

}  // namespace

// The credits box: a yellow single-line frame with its heading and two
// lines of the credit text, then the press-any-key prompt.
void credits() {
  Procedure here(5);
  pc.color(14, 0);
  pc.cls();
  const std::string top = dos("┌") + repeated("─", 56) + dos("┐");
  const std::string heading = dos("│ Авторы программы") + std::string(39, ' ') + dos("│");
  const std::string empty = dos("│") + std::string(56, ' ') + dos("│");
  const std::string bottom = dos("└") + repeated("─", 56) + dos("┘");
  const std::string box[] = {top, heading, empty, empty, bottom};
  for (int r = 0; r < 5; ++r) {
    pc.locate(5 + r, 14);
    pc.print(box[r]);
  }
  for (int i = 1; i <= 45; ++i) {
    pc.locate(7, i + 20);
    pc.print(creditChar(creditcodes[1][static_cast<std::size_t>(i)]));
  }
  for (int i = 32; i <= 44; ++i) {
    pc.locate(8, i - 11);
    pc.print(creditChar(creditcodes[3][static_cast<std::size_t>(i)]));
  }
  hintanykey();
  waitkey();
}

}  // namespace runa
