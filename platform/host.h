#pragma once
// What a host gives the emulated PC: a place to show frames, arriving keys,
// a clock, sound and a printer. The program never sees a host.
#include <optional>
#include <span>
#include <cstdint>

namespace platform {

class Keyboard;
struct Machine;

struct LocalTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The device behind the PC's first parallel port.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Called once, for the first byte of the run; throws RunError 68 when
  // there is no printer to be had.
  virtual void open() = 0;
  // Hands bytes to the printer; throws RunError 24/25/27/57 on a fault.
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // One printed document is complete (a spooler makes it one job).
  virtual void endJob() = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // Shows the machine's current frame (text or graphics).
  virtual void present(const Machine& machine) = 0;
  // Moves keys that have already arrived into the buffer; never waits.
  virtual void pollKeys(Keyboard& keyboard) = 0;
  // Blocks until a new key arrives (and moves it in) or the deadline, given
  // on the now() clock, has passed; keys already waiting in the buffer do
  // not end it. Without a deadline it waits for a key.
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
};

}  // namespace platform
