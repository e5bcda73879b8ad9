#include <cstdio>
#include <string>

#include "app/label.h"
#include "app/procedures.h"
#include "ui/window.h"

namespace runa {
namespace {

std::string twoDigits(int n) {
  char out[16];
  std::snprintf(out, sizeof out, "%02d", n);
  return out;
}

// The system date as the PC gives it, mm-dd-yyyy.
std::string systemDate(const platform::LocalTime& t) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", t.year % 10000);
  return twoDigits(t.month) + "-" + twoDigits(t.day) + "-" + year;
}

std::string systemTime(const platform::LocalTime& t) {
  return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

}  // namespace

// The screen behind the menu: title box, date and time, and the menu's
// legend. Date and time are those of the moment it is drawn.
void mainscreen() {
  Procedure here(920);
  pc.setMode(platform::Mode::Text);
  ui::colour(bukva, ekran);
  pc.cls();

  ui::colour(0, 5);
  ui::writeAt(3, 15, dos(" ╔═══════════════════════════════════════════════╗ "));
  ui::writeAt(4, 15, dos(" ║                                               ║ "));
  ui::writeAt(5, 15, dos(" ╚═══════════════════════════════════════════════╝ "));
  ui::colour(15, 5);
  ui::writeAt(4, 19, dos("        СПРАВОЧНАЯ  СИСТЕМА  =RUNA=        "));

  const platform::LocalTime now = pc.localTime();
  const std::string us = systemDate(now);
  const std::string date = us.substr(3, 3) + us.substr(0, 3) + us.substr(6, 4);
  const std::string time = systemTime(now);
  ui::colour(4, 2);
  ui::writeAt(1, 1, dos("  Дата: "));
  pc.print(date);
  pc.print("  ");
  ui::writeAt(1, 62, dos("  Время: "));
  pc.print(time);
  pc.print("  ");

  ui::hintband(true);
  ui::writeAt(25, 16, "Home/End");
  ui::writeAt(25, 38, "Enter");
  ui::writeAt(25, 50, "Esc/F10");
  ui::writeAt(25, 64, "F1");
  ui::colour(3, bukva);
  ui::writeAt(25, 4, dos("-вверх/вниз"));
  ui::writeAt(25, 24, dos("-сам.верх/низ"));
  ui::writeAt(25, 43, dos("-выбор"));
  ui::writeAt(25, 57, dos("-выход"));
  ui::writeAt(25, 66, "-Help");
}

}  // namespace runa
