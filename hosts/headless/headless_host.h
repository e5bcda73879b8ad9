#pragma once
// A real host without a terminal: keys come from a script, time is virtual
// and jumps to the next deadline or key, and everything the program shows,
// sounds and prints is recorded for reading out.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pc/display_memory.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace platform {

// Raised when the program waits for a key that the script does not hold,
// so that a test fails at once instead of hanging.
struct Starved {
  double at;
};

struct ScriptedKey {
  KeyEvent key;
  // Arrives when the virtual clock reaches this time (0: waiting at start);
  // without one, when the program next waits for a key with no deadline.
  std::optional<double> at;
};

// What was shown while the program waited: the frame presented last.
struct Snapshot {
  double time = 0;
  bool forKey = false;  // a wait without deadline (for a key), else a pause
  Mode mode{};
  DisplayMemory memory;
};

struct Sound {
  double time = 0;
  bool beep = true;
  double frequency = 0, seconds = 0;
};

// Stalled: the printer stops taking bytes, and the port gives up on it
// after its time-out, waited for on the virtual clock.
enum class PrinterFault { None, NoPort, OutOfPaper, NotReady, WriteFault, Other, Stalled };

class HeadlessPrinter : public PrinterDevice {
 public:
  void open() override;
  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override { ++jobs; }

  std::string bytes;
  int jobs = 0;
  int opens = 0;
  // A fault raised by the next write (or by open for NoPort), after
  // `faultAfter` more bytes have been accepted.
  PrinterFault fault = PrinterFault::None;
  std::size_t faultAfter = 0;
  // The host's virtual clock, which a stalled printer moves on.
  double* clock = nullptr;
};

class HeadlessHost : public Host {
 public:
  HeadlessHost();
  // Its printer points at its own clock, which a copy or a move would
  // leave pointing at the original's.
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;
  HeadlessHost(HeadlessHost&&) = delete;
  HeadlessHost& operator=(HeadlessHost&&) = delete;

  // The script. `key` strings: one character each, or use the KeyEvent form.
  void keyAt(double time, KeyEvent key) { pending_.push_back({key, time}); }
  void keyOnWait(KeyEvent key) { pending_.push_back({key, std::nullopt}); }
  void typeOnWait(std::string_view text);
  std::size_t keysLeft() const { return pending_.size(); }

  void present(const DisplayMemory& memory, Mode mode) override;
  void pollKeys(Keyboard& keyboard) override;
  void waitInput(Keyboard& keyboard, std::optional<double> deadline) override;
  double now() override { return clock_; }
  LocalTime localTime() override;
  void beep() override { sounds.push_back({clock_, true, 0, 0}); }
  void tone(double frequency, double seconds) override {
    sounds.push_back({clock_, false, frequency, seconds});
  }
  PrinterDevice& printer() override { return printerDevice; }
  bool colourGraphics() override {
    if (graphicsSwitches == 0) return false;
    if (graphicsSwitches > 0) --graphicsSwitches;
    return true;
  }

  // How many more switches to the graphics mode succeed (-1: all).
  int graphicsSwitches = -1;

  // The wall time at virtual time 0; it advances with the virtual clock.
  LocalTime startTime{2026, 12, 22, 10, 30, 0};

  std::vector<Snapshot> snapshots;
  std::vector<Sound> sounds;
  HeadlessPrinter printerDevice;
  int presents = 0;
  // The frame as last presented (what a user would see now).
  std::optional<DisplayMemory> shown;
  Mode shownMode{};

 private:
  // Moves the timed keys whose time has come; whether there were any.
  bool deliverDue(Keyboard& keyboard);
  void snapshot(bool forKey);

  std::deque<ScriptedKey> pending_;
  double clock_ = 0;
};

}  // namespace platform
