#pragma once
// The program's diagnostic log read as text: each record's lines as the
// PC's screen shows their bytes (the arrows of the hint line, 24 and 25,
// as ↑ and ↓; no byte ever a control character), in the terminal's own
// encoding.
#include <filesystem>
#include <string>
#include <string_view>

namespace runadata {

// The log's bytes as lines of text, each ended by a line feed: lines end
// at CR LF, except the 80 cells of a record's screen copy, which are
// taken whole (picture data may hold those bytes); blanks that end a line
// are dropped.
std::u32string logText(std::string_view bytes);

// Text in the encoding of the user's locale (LC_CTYPE as the environment
// sets it); a character that encoding lacks becomes '?', and `lost` counts
// them.
std::string inLocale(std::u32string_view text, std::size_t& lost);

// runadata log FILE: the text, for the terminal; a Refusal naming the file
// when it cannot be read or is not a regular file.
std::string log(const std::filesystem::path& file, std::size_t& lost);

}  // namespace runadata
