#include "hosts/terminal/background_erase.h"

namespace platform::terminal {

bool erasesInColour(const ImageAnswers& answers) { return answers.terminalKind != kGnuScreenKind; }

}  // namespace platform::terminal
