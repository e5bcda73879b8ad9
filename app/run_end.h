#pragma once
// The one plain line the terminal's user is told after a run that a
// run-time error ended: which error, what it means, and where its record
// went, so that nothing has to be looked up to know what happened.
#include <filesystem>
#include <string>
#include <string_view>

namespace runa {

// What a run-time error number means, in a few words; empty for a number
// this program never raises.
std::string_view errorMeaning(int number);

// `error` the run's error, `logFailure` the error that kept its record from
// being written (0 when it was), `log` the log's path.
std::string errorEndNotice(int error, int logFailure, const std::filesystem::path& log);

// A path as a POSIX shell takes it back in one word, whatever it holds
// (the log's name has '!', which bash expands even in double quotes).
std::string shellQuoted(std::string_view path);

}  // namespace runa
