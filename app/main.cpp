#include <new>
#include <stdexcept>

#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"
#include "pc/run_error.h"

namespace runa {
namespace {

void setkeys() {
  kesc = std::string(1, '\x1b');
  kenter = std::string(1, '\r');
  khome = std::string(1, char{71});
  kend = std::string(1, char{79});
  kpgup = std::string(1, char{73});
  kpgdn = std::string(1, char{81});
  kup = std::string(1, char{72});
  kdown = std::string(1, char{80});
  kf1 = std::string(1, static_cast<char>(219));
  kf9 = std::string(1, static_cast<char>(227));
  kf10 = std::string(1, static_cast<char>(247));
}

void setcolours() {
  pole = 7;
  bord = 5;
  ekran = 3;
  bukva = 1;
}

void startup() {
  Procedure here(0);
  // The display memory at B800h is the machine's own; selecting it is
  // implicit in every peek and poke.
  loadtables();
  setkeys();
  setcolours();
  intro();
  pc.setMode(platform::Mode::Text);
  credits();
  for (;;) {
    label(5);
    mainmenu();
  }
}

}  // namespace

// Every run-time failure from anywhere below ends here, with its number;
// the error trap never returns.
void main() {
  try {
    startup();
  } catch (const platform::RunError& e) {
    state.err = e.number;
  } catch (const std::bad_alloc&) {
    state.err = platform::err::kOutOfMemory;
  } catch (const std::length_error&) {
    state.err = platform::err::kOutOfStringSpace;
  } catch (const std::exception&) {
    state.err = platform::err::kInternal;
  }
  errtrap();
}

}  // namespace runa
