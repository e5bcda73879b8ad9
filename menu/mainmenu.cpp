#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"
#include "pc/run_error.h"
#include "texts/dataformat.h"

namespace runa {

// The hub: the sixteen entries in a shadowed window over the main screen.
// Enter opens a topic (the screen is rebuilt afterwards with the same entry
// highlighted), F1 shows the menu's help over a saved copy of the screen,
// and Esc, F10 or the last entry leave the program.
void mainmenu() {
  Procedure here(920);
  pc.assignKey(1, kf1);
  pc.assignKey(10, kf10);
  menuc = 0;
  menucc = 0;

  bool leaving = false;
  while (!leaving) {
    label(11);
    mainscreen();
    yy = 6;
    xx = 22;
    dlin = 37;
    vsot = 18;
    kolstr = 16;
    drawshadow();
    for (std::size_t i = 1; i <= 16; ++i) listtext[i] = menutext[i];
    c = menuc;
    cc = menucc;

    for (;;) {
      label(51);
      drawrows();
      waitkey();
      if (keyin.size() != 1) {
        menukeys();
        continue;
      }
      if (keyin == kf1) {
        // The help window covers part of the menu; the whole screen and
        // the menu's window come back exactly as they were.
        pc.copyPage(0, 1);
        help1 = kMenuHelp.first;
        help2 = kMenuHelp.last;
        menuc = c;
        menucc = cc;
        saveyy = yy;
        savexx = xx;
        savedlin = dlin;
        savevsot = vsot;
        savekolstr = kolstr;
        showhelp();
        c = menuc;
        cc = menucc;
        yy = saveyy;
        xx = savexx;
        dlin = savedlin;
        vsot = savevsot;
        kolstr = savekolstr;
        pc.copyPage(1, 0);
        continue;
      }
      if (keyin == kf10 || keyin == kesc) {
        leaving = true;
        break;
      }
      if (keyin == kenter) {
        ccc = cc + 1;
        menuc = c;
        menucc = cc;
        break;
      }
      pc.beep();
    }
    if (leaving) break;

    topic = ccc;
    if (topic == 16) break;
    showtopic();
  }

  label(101);
  farewell();
  throw platform::ProgramExit{0};
}

}  // namespace runa
