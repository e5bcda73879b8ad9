#pragma once
// CP866, the PC's Russian code page: every byte as the glyph the PC's
// screen shows for it, and back from Unicode.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::cp866 {

// The glyph the screen shows for a byte; 0 shows as a blank and the
// control codes 1..31 and 127 as the PC's pictures for them (24 is ↑).
char32_t glyph(std::uint8_t byte);
// The same for every byte, indexed by the byte: for turning a whole screen.
const std::array<char32_t, 256>& glyphs();

// The byte for a code point, counting the control pictures as their codes
// only when `pictures` is set; none when CP866 lacks the character.
std::optional<std::uint8_t> fromUnicode(char32_t cp, bool pictures = false);

// UTF-8 text to CP866 bytes; none when some character is missing.
// Control characters below 32 pass through as themselves.
std::optional<std::string> fromUtf8(std::string_view utf8);

// CP866 bytes to UTF-8 text; control bytes pass through unchanged.
std::string toUtf8(std::string_view bytes);

// A printer's bytes as UTF-8 text, as today's spoolers and pages take
// them: a zero byte as a blank, line ends as they are, other control codes
// as the glyphs the screen shows for them.
std::string printText(std::string_view bytes);

// Bytes as the screen shows them, in UTF-8, less the blanks that end them:
// a line of the screen repeated where the screen is gone.
std::string shownLine(std::string_view bytes);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at `pos`, advancing it; none when malformed.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace platform::cp866
