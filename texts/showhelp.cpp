#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"
#include "texts/datafiles.h"

namespace runa {

// Help records help1 .. help2 in the viewers' window, scrolled like a
// topic; only F10 and Esc close it. The caller puts back what it needs.
void showhelp() {
  Procedure here(5);
  kolhelp = help2 - help1 + 1;
  xx = 4;
  yy = 2;
  dlin = 73;
  vsot = 22;
  kolstr = kolhelp;
  TextLines lines;
  platform::OpenFile helpfile = readlines(kHelpFile, help1, kolhelp, lines);
  c = 0;
  cc = 0;
  drawframe();
  hinthelp();
  pc.color(0, 7);

  for (;;) {
    label(9000);
    writelines(lines);
    waitkey();
    if (keyin.size() != 1) {
      scrollkeys();
    } else if (keyin == kf10 || keyin == kesc) {
      break;
    } else {
      pc.beep();
    }
  }
  label(920);
  helpfile.close();
}

}  // namespace runa
