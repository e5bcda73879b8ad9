#include "hosts/web/web_printer.h"

#include <emscripten.h>

#include "pc/cp866.h"

namespace platform::web {
namespace {

EM_JS(void, pagePrint, (const char* text), { Module.page.print(UTF8ToString(text)); });

}  // namespace

void WebPrinter::endJob() {
  if (job_.empty()) return;
  const std::string text = cp866::printText(job_);
  job_.clear();
  pagePrint(text.c_str());
}

}  // namespace platform::web
