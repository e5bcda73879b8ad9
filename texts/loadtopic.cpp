#include "app/label.h"
#include "app/numbers.h"
#include "app/procedures.h"
#include "app/state.h"
#include "texts/datafiles.h"

namespace runa {

// The line range of the chosen topic, from its index record. The index is
// read anew for every topic; nothing of it is kept.
void loadtopic() {
  Procedure here(920);
  platform::OpenFile index(pc.files, kIndexFile, kIndexRecord);
  const std::string record = index.record(rndl(topic));
  n1 = static_cast<float>(numberfield(std::string_view(record).substr(0, kNumberField)).value);
  n2 = static_cast<float>(numberfield(std::string_view(record).substr(kNumberField, kNumberField)).value);
  b = n2 - n1 + 1;
  index.close();
}

}  // namespace runa
