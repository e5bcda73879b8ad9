#include "app/label.h"
#include "app/procedures.h"
#include "app/state.h"
#include "texts/datafiles.h"

namespace runa {

// The chosen topic in the list window, scrolled by the cursor keys; F1 is
// the viewer's help, F9 prints, F10 and Esc go back to the menu. The whole
// topic is read before anything is drawn, so a broken index or lecture
// file fails with the menu still on the screen.
void showtopic() {
  Procedure here(920);
  pc.assignKey(1, kf1);
  pc.assignKey(9, kf9);
  pc.assignKey(10, kf10);
  loadtopic();
  yy = 2;
  xx = 4;
  dlin = 73;
  vsot = 22;
  kolstr = b;
  TextLines lines;
  platform::OpenFile lecture = readlines(kLectureFile, n1, b, lines);
  c = 0;
  cc = 0;
  drawframe();

  for (;;) {
    hintview();
    pc.color(0, 7);
    writelines(lines);
    waitkey();
    if (keyin.size() != 1) {
      scrollkeys();
    } else if (keyin == kf1) {
      // The help takes over the window; the topic comes back at the lines
      // it showed.
      help1 = kViewerHelp.first;
      help2 = kViewerHelp.last;
      const float keptc = c, keptcc = cc;
      showhelp();
      kolstr = b;
      c = keptc;
      cc = keptcc;
    } else if (keyin == kf9) {
      printtopic();
    } else if (keyin == kf10 || keyin == kesc) {
      break;
    } else {
      pc.beep();
    }
  }
  lecture.close();
}

}  // namespace runa
