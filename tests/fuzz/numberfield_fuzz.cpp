// Any four bytes as a number field: the program's reader must agree with
// the reference reading and stay inside what four characters can spell.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/reference_field.h"
#include "texts/datafiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::string field(reinterpret_cast<const char*>(data), 4);
  const long got = runa::numberfield(field).value;
  const long want = fuzzref::numberField(field);
  FUZZ_CHECK(got == want, "field \"" + fuzzcheck::shown(field) + "\" read " + std::to_string(got) + ", expected " +
                              std::to_string(want));
  FUZZ_CHECK(got >= fuzzref::kFieldMin && got <= fuzzref::kFieldMax,
             "field \"" + fuzzcheck::shown(field) + "\" read " + std::to_string(got));
  return 0;
}
