#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "pc/run_error.h"

namespace platform {

HeadlessHost::HeadlessHost() { printerDevice.clock = &clock_; }

void HeadlessPrinter::open() {
  ++opens;
  if (fault == PrinterFault::NoPort) raiseError(err::kDeviceUnavailable);
}

void HeadlessPrinter::write(std::span<const std::uint8_t> data) {
  for (const auto byte : data) {
    if (fault != PrinterFault::None && fault != PrinterFault::NoPort) {
      if (faultAfter == 0) {
        switch (fault) {
          case PrinterFault::OutOfPaper: raiseError(err::kOutOfPaper);
          case PrinterFault::NotReady: raiseError(err::kDeviceTimeout);
          case PrinterFault::Stalled:
            if (clock != nullptr) *clock += kPrinterTimeout;
            raiseError(err::kDeviceTimeout);
          case PrinterFault::WriteFault: raiseError(err::kDeviceFault);
          default: raiseError(err::kDeviceIo);
        }
      }
      --faultAfter;
    }
    bytes += static_cast<char>(byte);
  }
}

void HeadlessHost::typeOnWait(std::string_view text) {
  for (const char ch : text) keyOnWait(charKey(static_cast<std::uint8_t>(ch)));
}

void HeadlessHost::present(const DisplayMemory& memory, Mode mode) {
  ++presents;
  shown = memory;
  shownMode = mode;
}

bool HeadlessHost::deliverDue(Keyboard& keyboard) {
  bool any = false;
  // Keys keep their script order: a timed key behind an untimed one waits.
  while (!pending_.empty() && pending_.front().at && *pending_.front().at <= clock_) {
    keyboard.push(pending_.front().key);
    pending_.pop_front();
    any = true;
  }
  return any;
}

void HeadlessHost::pollKeys(Keyboard& keyboard) { deliverDue(keyboard); }

void HeadlessHost::snapshot(bool forKey) {
  if (!shown) return;
  snapshots.push_back({clock_, forKey, shownMode, *shown});
}

// Keys already in the buffer do not end a wait; a key that has arrived, or
// arrives now, does. Untimed keys arrive only at a wait without deadline.
void HeadlessHost::waitInput(Keyboard& keyboard, std::optional<double> deadline) {
  if (deliverDue(keyboard)) return;
  snapshot(!deadline.has_value());
  if (!pending_.empty() && !pending_.front().at) {
    if (!deadline) {
      keyboard.push(pending_.front().key);
      pending_.pop_front();
      return;
    }
    clock_ = std::max(clock_, *deadline);
    return;
  }
  if (!pending_.empty()) {
    const double arrival = *pending_.front().at;
    clock_ = std::max(clock_, deadline ? std::min(*deadline, arrival) : arrival);
    deliverDue(keyboard);
    return;
  }
  if (!deadline) throw Starved{clock_};
  clock_ = std::max(clock_, *deadline);
}

LocalTime HeadlessHost::localTime() {
  std::tm tm{};
  tm.tm_year = startTime.year - 1900;
  tm.tm_mon = startTime.month - 1;
  tm.tm_mday = startTime.day;
  tm.tm_hour = startTime.hour;
  tm.tm_min = startTime.minute;
  tm.tm_sec = startTime.second + static_cast<int>(std::floor(clock_));
  const std::time_t t = timegm(&tm);
  std::tm out{};
  gmtime_r(&t, &out);
  return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

}  // namespace platform
