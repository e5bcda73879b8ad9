#pragma once
// The emulated PC in a web page: frames go to the page's canvas and text
// layer, keys come from the page's key queue, waits are promises that a key
// or a deadline settles (the program's stack is set aside meanwhile, so
// the page stays live), sound goes to Web Audio and print jobs to the
// browser's print dialog. Files are the page's: a data file still
// downloading is waited for, and the log lives in the site's storage.
#include <optional>

#include "pc/host.h"
#include "hosts/web/web_printer.h"

namespace platform::web {

class WebHost : public Host, public FileKeeper {
 public:
  void present(const DisplayMemory& memory, Mode mode) override;
  void pollKeys(Keyboard& keyboard) override;
  // Ends early, without a key, when the page wakes it: it wants a place,
  // which the host around this one (the search's) asks it for.
  void waitInput(Keyboard& keyboard, std::optional<double> deadline) override;
  double now() override;
  LocalTime localTime() override;
  void beep() override;
  void tone(double frequency, double seconds) override;
  PrinterDevice& printer() override { return printer_; }
  FileKeeper* fileKeeper() override { return this; }

  // The page brings the data files in while the program runs, and keeps
  // the log in the browser's storage.
  int opening(const std::filesystem::path& path, bool appending) override;
  int closedAppended(const std::filesystem::path& path) override;

 private:
  // Moves the keys the page holds into the buffer; whether there were any.
  bool takeKeys(Keyboard& keyboard);

  WebPrinter printer_;
};

}  // namespace platform::web
