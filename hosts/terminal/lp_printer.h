#pragma once
// The printer of a real machine behind the PC's first parallel port: the
// machine's own parallel port when it has one, written raw; otherwise the
// system's default print queue through the `lp` command, one job per
// printed document, in UTF-8 as today's spoolers expect.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "pc/files.h"
#include "pc/host.h"

namespace platform {

class LpPrinter : public PrinterDevice {
 public:
  // Jobs on the print queue carry `jobTitle`.
  explicit LpPrinter(std::string jobTitle, std::filesystem::path port = "/dev/lp0", std::string command = "lp",
                     double timeout = kPrinterTimeout);

  // Chooses the way to the printer: the port when it exists and can be
  // written, else the spooler; with neither, error 68.
  void open() override;
  // Raw to the port; kept for the job on the spooler. A port that takes
  // nothing for the time-out is error 24.
  void write(std::span<const std::uint8_t> bytes) override;
  // Hands the kept bytes to the spooler as one job (nothing when none were
  // written); a job the spooler refuses is error 57. A spooler that takes
  // nothing and does not end for the time-out is ended, and is error 24.
  void endJob() override;

  // Told the spooler's process group while it runs and 0 once it is over,
  // so that a program ended by a signal can end the spooler with it.
  void onSpooler(std::function<void(int group)> tell) { tellSpooler_ = std::move(tell); }

  enum class Way { None, Port, Spooler };
  Way way() const { return way_; }

 private:
  void writePort(std::span<const std::uint8_t> bytes);
  void runJob(const std::string& text);

  std::string jobTitle_;
  std::filesystem::path port_;
  std::string command_;
  double timeout_;
  std::function<void(int)> tellSpooler_;
  Way way_ = Way::None;
  UniqueFd portFd_;
  std::string job_;
};

// Whether `command` names an executable file in one of the PATH folders.
bool onPath(const std::string& command);

}  // namespace platform
