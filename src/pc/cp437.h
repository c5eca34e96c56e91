#pragma once
// The glyphs of the PC character set (code page 437), control codes included.
#include <cstdint>
#include <string>

namespace pc {

// The Unicode character that shows byte b on the PC screen (a blank for 0x00).
char32_t cp437Glyph(std::uint8_t b);

std::string utf8(char32_t c);

}  // namespace pc
