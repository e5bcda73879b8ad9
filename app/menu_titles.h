#pragma once
// The main menu's sixteen entries in UTF-8, topic 1 first and the way out
// last: the program's own table, which the start-up loads into `menutext`
// and by which the search names the topics it finds things in.
namespace runa {

extern const char* const kMenuTitles[16];

}  // namespace runa
