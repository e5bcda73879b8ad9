#pragma once
// The procedures of the program. They take no arguments and return
// nothing (but for the count of pausekey); they meet in the shared state.

namespace runa {

void main();
void errtrap();

void loadtables();
void waitkey();
void pausekey(float count);

void intro();
void credits();
void farewell();

void mainmenu();
void mainscreen();
void hintview();
void hinthelp();
void hintanykey();
void drawframe();
void drawshadow();
void drawrows();
void menukeys();
void scrollkeys();

void showtopic();
void showhelp();
void loadtopic();
void printtopic();

}  // namespace runa
