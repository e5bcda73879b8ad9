#pragma once
// The printer of a browser: each printed document becomes one job that the
// page sets on paper through the browser's print dialog.
#include <cstdint>
#include <span>
#include <string>

#include "pc/host.h"

namespace platform::web {

class WebPrinter : public PrinterDevice {
 public:
  // A page can always print (or save the job), so there is no error 68.
  void open() override {}
  void write(std::span<const std::uint8_t> bytes) override { job_.append(bytes.begin(), bytes.end()); }
  // Hands the job, in UTF-8, to the page; an empty job is no job.
  void endJob() override;

 private:
  std::string job_;
};

}  // namespace platform::web
