/*
 * Converts between PC code page 437 bytes and the Unicode characters that show them, and encodes a
 * Unicode character as UTF-8. Two tables cover the bytes with their own glyphs, split around the
 * printable ASCII range, which maps to itself.
 */
#include "pc/cp437.h"

#include <array>

namespace pc {

namespace {

// Bytes 0x00 to 0x1F, then 0x7F to 0xFF; 0x20 to 0x7E are ASCII.
constexpr std::array<char32_t, 32> low{U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙',
                                       U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄', U'↕', U'‼', U'¶', U'§',
                                       U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};

// Holds 129 entries, one for each byte from 0x7F to 0xFF, so byte b is at index b - 0x7F.
constexpr std::array<char32_t, 129> high{
    U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê',     U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö',     U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ', U'á',
    U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬',     U'½', U'¼', U'¡', U'«', U'»', U'░', U'▒',
    U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',     U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬',
    U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠',     U'═', U'╬', U'╧', U'╨', U'╤', U'╥', U'╙',
    U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌',     U'▐', U'▀', U'α', U'ß', U'Γ', U'π', U'Σ',
    U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε',     U'∩', U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡',
    U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0'};

}  // namespace

// Picks by range. For example, 0x41 returns itself, and 0x80 returns high[1].
char32_t cp437Glyph(std::uint8_t b) {
    if (b < 0x20) return low[b];
    if (b < 0x7F) return b;
    return high[b - 0x7F];
}

// Searches only the upper table and turns the index back into a byte; index 1 gives 0x80. The
// first match wins.
std::optional<std::uint8_t> cp437ByteOf(char32_t c) {
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == c) return static_cast<std::uint8_t>(0x7F + i);
    return std::nullopt;
}

// Emits one to four bytes by the standard UTF-8 bit layout. For example, 0xE9 is below 0x800, so
// it becomes 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace pc
