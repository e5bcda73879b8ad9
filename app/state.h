#pragma once
// The program-wide state: every variable and table that the procedures
// share, under the names they use. Each procedure reads and writes these
// directly; the one instance is reset at the start of every run.
#include <array>
#include <string>

#include "pc/machine.h"

namespace runa {

using Lines = std::array<std::string, 17>;

struct State {
  // The list window and its view.
  float yy = 0, xx = 0, dlin = 0, vsot = 0, kolstr = 0, c = 0, cc = 0, ccc = 0;
  // Colour numbers.
  float pole = 0, bord = 0, bukva = 0, ekran = 0;
  // Topic and help.
  float topic = 0, n1 = 0, n2 = 0, b = 0, help1 = 0, help2 = 0, kolhelp = 0;
  // The main menu's save area.
  float menuc = 0, menucc = 0, saveyy = 0, savexx = 0, savedlin = 0, savevsot = 0, savekolstr = 0;

  std::string keyin;
  std::string kesc, kenter, khome, kend, kpgup, kpgdn, kup, kdown, kf1, kf9, kf10;

  Lines listtext{}, menutext{};
  std::array<std::string, 5> letters{};
  std::array<float, 249> curvex{}, curvey{};
  std::array<std::array<float, 46>, 4> creditcodes{};

  // Where a failure happens: the line label last passed, and the error.
  int erl = 0;
  int err = 0;
};

inline State state;
// The one machine the program runs on.
inline platform::Machine pc;

// The shared names, as the procedures use them.
inline float& yy = state.yy;
inline float& xx = state.xx;
inline float& dlin = state.dlin;
inline float& vsot = state.vsot;
inline float& kolstr = state.kolstr;
inline float& c = state.c;
inline float& cc = state.cc;
inline float& ccc = state.ccc;
inline float& pole = state.pole;
inline float& bord = state.bord;
inline float& bukva = state.bukva;
inline float& ekran = state.ekran;
inline float& topic = state.topic;
inline float& n1 = state.n1;
inline float& n2 = state.n2;
inline float& b = state.b;
inline float& help1 = state.help1;
inline float& help2 = state.help2;
inline float& kolhelp = state.kolhelp;
inline float& menuc = state.menuc;
inline float& menucc = state.menucc;
inline float& saveyy = state.saveyy;
inline float& savexx = state.savexx;
inline float& savedlin = state.savedlin;
inline float& savevsot = state.savevsot;
inline float& savekolstr = state.savekolstr;
inline std::string& keyin = state.keyin;
inline std::string& kesc = state.kesc;
inline std::string& kenter = state.kenter;
inline std::string& khome = state.khome;
inline std::string& kend = state.kend;
inline std::string& kpgup = state.kpgup;
inline std::string& kpgdn = state.kpgdn;
inline std::string& kup = state.kup;
inline std::string& kdown = state.kdown;
inline std::string& kf1 = state.kf1;
inline std::string& kf9 = state.kf9;
inline std::string& kf10 = state.kf10;
inline Lines& listtext = state.listtext;
inline Lines& menutext = state.menutext;
inline std::array<std::string, 5>& letters = state.letters;
inline std::array<float, 249>& curvex = state.curvex;
inline std::array<float, 249>& curvey = state.curvey;
inline std::array<std::array<float, 46>, 4>& creditcodes = state.creditcodes;

}  // namespace runa
