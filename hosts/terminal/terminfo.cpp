#include "hosts/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace platform::terminal {
namespace {

bool flag(const char* name) { return tigetflag(name) > 0; }

}  // namespace

std::string capabilityString(const char* name) { return withoutPadding(tigetstr(name)); }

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
  c.cup = capabilityString("cup");
  c.hpa = capabilityString("hpa");
  c.cuf = capabilityString("cuf");
  c.cub1 = capabilityString("cub1");
  c.lineFeedDown = capabilityString("cud1") == "\n";
  c.csr = capabilityString("csr");
  c.ind = capabilityString("ind");
  c.indn = capabilityString("indn");
  c.ri = capabilityString("ri");
  c.rin = capabilityString("rin");
  c.el = capabilityString("el");
  c.ech = capabilityString("ech");
  c.clear = capabilityString("clear");
  c.sgr0 = capabilityString("sgr0");
  c.bold = capabilityString("bold");
  c.rev = capabilityString("rev");
  c.blink = capabilityString("blink");
  c.setaf = capabilityString("setaf");
  c.setab = capabilityString("setab");
  c.op = capabilityString("op");
  c.rmam = capabilityString("rmam");
  if (c.csr == "\x1b[%i%p1%d;%p2%dr") c.csrWhole = "\x1b[r";
  if (c.indn == "\x1b[%p1%dS") c.ind1 = "\x1b[S";
  if (c.rin == "\x1b[%p1%dT") c.ri1 = "\x1b[T";
  // Standout that is reverse video and ends with SGR 27 alone (not an
  // attribute reset, as on a VT100) ends reverse video and nothing else.
  if (const std::string smso = capabilityString("smso"); !smso.empty() && smso == c.rev &&
                                                         capabilityString("rmso") == "\x1b[27m")
    c.exitReverse = "\x1b[27m";
  // The repeat capability names the character itself (%c, one byte); the
  // writer puts the character's UTF-8 before what comes after it.
  c.rep = capabilityString("rep");
  c.smam = capabilityString("smam");
  c.ich1 = capabilityString("ich1");
  c.ich = capabilityString("ich");
  c.smir = capabilityString("smir");
  c.rmir = capabilityString("rmir");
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
