#pragma once
// What a host gives the emulated PC: a place to show frames, arriving keys,
// a clock, sound and a printer. The program never sees a host.
#include <cstdint>
#include <optional>
#include <span>

#include "pc/display_memory.h"
#include "pc/files.h"

namespace platform {

class Keyboard;

struct LocalTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// A printer that takes no byte for this long has timed out (error 24), as
// the PC's printer port gives up on a printer that stays busy.
inline constexpr double kPrinterTimeout = 30;

// The device behind the PC's first parallel port.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Called once, for the first byte of the run; throws RunError 68 when
  // there is no printer to be had.
  virtual void open() = 0;
  // Hands bytes to the printer; throws RunError 24/25/27/57 on a fault,
  // 24 when the printer has taken nothing for kPrinterTimeout seconds.
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // One printed document is complete (a spooler makes it one job); the
  // same time-out holds for handing it over.
  virtual void endJob() = 0;
};

// A host shows the machine and feeds its keyboard; the machine calls it
// only from the program's one thread, and never from inside a host call.
class Host {
 public:
  virtual ~Host() = default;
  // Shows this frame: the display memory as the mode reads it (text page 0,
  // or the CGA graphics screen). The host keeps what it needs; the memory is
  // the machine's and changes after the call. Called only when what the
  // display shows differs from the frame presented last (or the mode does),
  // in graphics mode at most 150 times a second.
  virtual void present(const DisplayMemory& memory, Mode mode) = 0;
  // Moves the keys that have reached the host into the buffer, in the order
  // they were typed; never waits.
  virtual void pollKeys(Keyboard& keyboard) = 0;
  // Waits until at least one key has been moved into the buffer, or until
  // the deadline (on the now() clock) has passed, whichever comes first;
  // without a deadline, until a key has been moved in. Keys that reached
  // the host before the call count: they are moved in and the wait ends at
  // once. Keys that were already in the buffer do not count: the machine
  // waits out a frame's slot with keys waiting, and must neither end that
  // wait early nor spin. Nothing else ends a wait: a resize, a terminal's
  // answer to a query or anything else the host handles by itself is dealt
  // with inside it. The wait blocks (no polling loop) and uses no processor
  // time while nothing happens. A host whose user has gone (the terminal
  // closed) ends the run from here by throwing ProgramExit.
  virtual void waitInput(Keyboard& keyboard, std::optional<double> deadline) = 0;
  // Monotonic seconds.
  virtual double now() = 0;
  virtual LocalTime localTime() = 0;
  virtual void beep() = 0;
  // A tone sounds on by itself while the program continues.
  virtual void tone(double frequency, double seconds) = 0;
  virtual PrinterDevice& printer() = 0;
  // Whether the display can enter the graphics mode now (a PC without a
  // colour graphics adapter cannot).
  virtual bool colourGraphics() { return true; }
  // Who keeps the files, where the host does rather than a disk of its own.
  virtual FileKeeper* fileKeeper() { return nullptr; }
};

}  // namespace platform
