// Temporary: the pictures are not built yet.
#include "app/procedures.h"
namespace runa {
void intro() {}
void credits() {}
void farewell() {}
}  // namespace runa
