#pragma once
// The glyphs of the PC character set (code page 437), control codes included.
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// The Unicode character that shows byte b on the PC screen (a blank for 0x00).
char32_t cp437Glyph(std::uint8_t b);

// The byte that shows c, for characters beyond ASCII; nothing when code page 437
// has no such glyph.
std::optional<std::uint8_t> cp437ByteOf(char32_t c);

std::string utf8(char32_t c);

}  // namespace pc
