#include <array>
#include <cstdio>
#include <string>

#include "app/procedures.h"
#include "app/state.h"
#include "app/text.h"
#include "errtrap/logfile.h"
#include "errtrap/number_form.h"
#include "pc/run_error.h"

namespace runa {
namespace {

// BASIC's print zones are 14 columns wide; a value starts at the next one.
std::string zoned(std::string_view label) {
  std::string line(label);
  line.append(14 - line.size() % 14, ' ');
  return line;
}

std::string dateText(const platform::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.day, t.month, t.year);
  return text;
}

std::string timeText(const platform::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

// The record, appended in one write to the log open under file number
// `log`: the log stays locked against other copies for that one call.
void writerecord(int log) {
  const std::string bar = recordBar();
  std::string record;
  auto line = [&](const std::string& text) { record += text + "\r\n"; };
  auto value = [&](const char* label, float v) { line(zoned(dos(label)) + numberform(v)); };

  line(bar);
  value("c=", c);
  value("cc=", cc);
  value("ccc=", ccc);
  value("pole=", pole);
  value("bord", bord);
  value("bukva", bukva);
  value("ekran", ekran);
  const platform::LocalTime now = pc.localTime();
  line(zoned(dos("Дата")) + dateText(now));
  line(zoned(dos("Время")) + timeText(now));
  value("n1=", n1);
  value("n2=", n2);
  value("dlin=", dlin);
  value("vsot=", vsot);
  value("kolstr=", kolstr);
  value("Координата xx=", xx);
  value("Координата yy=", yy);
  value("Размерность лекционного массива b=", b);
  line(" ");
  line(" ");
  // Whatever the cells hold, control bytes and picture data included.
  for (int r = 1; r <= 25; ++r) {
    std::string row(80, ' ');
    for (int k = 1; k <= 80; ++k) row[k - 1] = static_cast<char>(pc.memory.character(r, k));
    line(row);
  }
  line("");
  line(dos("Ошибка N") + numberform(static_cast<float>(state.err)) + dos("в строке") +
       numberform(static_cast<float>(state.erl)));
  line(bar);
  line("");
  pc.files.write(log, record);
}

[[noreturn]] void stop(std::string report, int status, int logFailure = 0) {
  pc.present();
  throw platform::ProgramExit{status, std::move(report), logFailure};
}

}  // namespace

// The trap keeps the failing place's label: it takes none of its own.
void errtrap() {
  const int number = state.err;
  const int where = state.erl;
  pc.files.closeAll();
  try {
    const int log = pc.files.openAppend(kLogName);
    writerecord(log);
    pc.files.close(log);
  } catch (const platform::RunError& failure) {
    // The trap does not trap itself: report the second failure and stop,
    // keeping whatever part of the record reached the log.
    pc.files.closeAll();
    const std::string report = dos("Ошибка") + numberform(static_cast<float>(failure.number)) +
                               dos("при записи ") + std::string(kLogName);
    pc.print(report);
    pc.newline();
    stop(report, number, failure.number);
  }
  pc.files.closeAll();

  const std::string items[] = {dos("Возникла ошибка N "), numberform(static_cast<float>(number)),
                               dos(" в строке"), numberform(static_cast<float>(where))};
  std::string report;
  for (const auto& item : items) {
    pc.print(item);
    report += item;
  }
  pc.newline();
  // A failure must not look like success to whoever started the program.
  stop(report, number);
}

}  // namespace runa
