#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace platform::terminal {
namespace {

std::string string(const char* name) { return withoutPadding(tigetstr(name)); }

bool flag(const char* name) { return tigetflag(name) > 0; }

}  // namespace

std::string withoutPadding(const char* capability) {
  std::string out;
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = capability; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

Capabilities readCapabilities(ColourDepth depth) {
  Capabilities c;
  c.cup = string("cup");
  c.hpa = string("hpa");
  c.cuf = string("cuf");
  c.cub1 = string("cub1");
  c.csr = string("csr");
  c.ind = string("ind");
  c.indn = string("indn");
  c.ri = string("ri");
  c.rin = string("rin");
  c.el = string("el");
  c.ech = string("ech");
  c.clear = string("clear");
  c.sgr0 = string("sgr0");
  c.bold = string("bold");
  c.rev = string("rev");
  c.blink = string("blink");
  c.setaf = string("setaf");
  c.setab = string("setab");
  c.op = string("op");
  c.rmam = string("rmam");
  c.smam = string("smam");
  c.bce = flag("bce");
  c.am = flag("am");
  c.xenl = flag("xenl");
  c.depth = c.setaf.empty() || c.setab.empty() ? ColourDepth::Mono : depth;
  return c;
}

std::string formatted(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  return withoutPadding(tiparm(capability.c_str(), first, second));
}

}  // namespace platform::terminal
