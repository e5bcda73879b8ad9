// Temporary: the topic and help viewers are not built yet; they return at once.
#include "app/procedures.h"
namespace runa {
void showtopic() {}
void showhelp() {}
}  // namespace runa
