/*
 * Maps the editor's 256 one-byte codes to characters for a session, and converts characters to and
 * from the file's character set. decodedByte and encodedIn turn a byte of a one-byte set into its
 * character and back. terminalColumns and messageForm measure and show a character through a fixed
 * UTF-8 locale. A CharacterMap starts with each code showing its code page 437 glyph. codeFor
 * finds a character's code, either marking its own code taken or giving it a free one through
 * give, which fills others_ and raises version_.
 */
#include "staging/character_map.h"

#include <locale.h>
#include <wchar.h>

#include <cstdio>

#include "pc/cp437.h"

namespace staging {

namespace {

// Windows-1252's characters for the bytes 0x80-0x9F, where Latin-1 has
// control codes; the five bytes it leaves undefined stay those controls.
constexpr std::array<char32_t, 32> windows1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The UTF-8 character set's classes, whatever the user's locale: a file's
// characters are measured the same in every session.
locale_t utf8Classes() {
    // Built once, on the first call, and shared by every later call; it is null when the system
    // knows neither locale name, which terminalColumns checks for.
    static const locale_t classes = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made != static_cast<locale_t>(nullptr) ? made : newlocale(LC_CTYPE_MASK, "C.utf8", nullptr);
    }();
    return classes;
}

}  // namespace

std::string_view charsetName(Charset charset) {
    switch (charset) {
    case Charset::utf8: return "UTF-8";
    case Charset::latin1: return "Latin-1";
    case Charset::windows1252: return "Windows-1252";
    case Charset::cp437: break;
    }
    return "code page 437";
}

// Bytes below 0x80 are ASCII in every set. Latin-1 bytes, and Windows-1252 bytes from 0xA0 up, are
// their own code points. For UTF-8 a lone high byte has no meaning, so it comes back unchanged.
char32_t decodedByte(std::uint8_t b, Charset charset) {
    if (b < 0x80) return b;
    switch (charset) {
    case Charset::cp437: return pc::cp437Glyph(b);
    case Charset::windows1252:
        // Indexed from 0x80: byte 0x85 reads the table's sixth entry.
        if (b < 0xA0) return windows1252High[b - 0x80];
        break;
    case Charset::utf8:
    case Charset::latin1: break;
    }
    return b;
}

std::optional<std::string> encodedIn(char32_t c, Charset charset) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    switch (charset) {
    case Charset::utf8: return pc::utf8(c);
    case Charset::cp437:
        if (const std::optional<std::uint8_t> b = pc::cp437ByteOf(c)) return std::string(1, static_cast<char>(*b));
        return std::nullopt;
    case Charset::windows1252:
        // The table is searched first, so the five bytes it keeps as controls encode back to
        // themselves.
        for (std::size_t i = 0; i < windows1252High.size(); ++i)
            if (windows1252High[i] == c) return std::string(1, static_cast<char>(0x80 + i));
        // A code point of 0x80-0x9F that is not in the table has no Windows-1252 byte; above that
        // range the Latin-1 rule holds.
        if (c >= 0x80 && c < 0xA0) return std::nullopt;
        [[fallthrough]];
    case Charset::latin1:
        if (c <= 0xFF) return std::string(1, static_cast<char>(c));
        break;
    }
    return std::nullopt;
}

int terminalColumns(char32_t c) {
    const locale_t classes = utf8Classes();
    // Without a UTF-8 locale, only printable ASCII and code points from 0xA0 up count as one
    // column; anything else is a control, and no character counts as wide or joining.
    if (classes == static_cast<locale_t>(nullptr)) return (c >= 0x20 && c < 0x7F) || c >= 0xA0 ? 1 : -1;
    // uselocale changes only the calling thread's locale, and the earlier one is put back
    // afterwards.
    const locale_t before = uselocale(classes);
    const int columns = wcwidth(static_cast<wchar_t>(c));
    uselocale(before);
    return columns;
}

std::string messageForm(char32_t c) {
    // Printable ASCII shows as itself; a control, wide or joining character is written as its
    // number, padded to four digits: 0x41B gives U+041B, 0x1F600 gives U+1F600.
    if (c >= 0x20 && (c < 0x7F || terminalColumns(c) == 1)) return pc::utf8(c);
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
    return number;
}

const std::vector<std::uint8_t>& CharacterMap::codesToGive() {
    // The signs and Greek letters first, then the accented letters, as text
    // in most languages uses the letters more.
    static const std::vector<std::uint8_t> codes = [] {
        std::vector<std::uint8_t> all;
        // From 0xFD down to 0xE0 (30 codes), then 0xAF down to 0x80 (48), so the first character
        // given takes 0xFD.
        for (int code = 0xFD; code >= 0xE0; --code) all.push_back(static_cast<std::uint8_t>(code));
        for (int code = 0xAF; code >= 0x80; --code) all.push_back(static_cast<std::uint8_t>(code));
        return all;
    }();
    return codes;
}

CharacterMap::CharacterMap(Charset charset) : charset_(charset) {
    for (int code = 0; code < 256; ++code) characters_[code] = pc::cp437Glyph(static_cast<std::uint8_t>(code));
}

std::optional<std::uint8_t> CharacterMap::codeFor(char32_t c) {
    // The order matters: a code already given wins, then the character's own code page 437 code
    // while that code still shows it, and only then a free code.
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    if (const auto other = others_.find(c); other != others_.end()) return other->second;
    // Marking the own code taken keeps it from being given away later in the session.
    if (const std::optional<std::uint8_t> own = pc::cp437ByteOf(c); own && characters_[*own] == c) {
        taken_[*own] = true;
        return own;
    }
    if (charset_ == Charset::cp437 || !standsAlone(c)) return std::nullopt;
    for (const std::uint8_t code : codesToGive()) {
        if (taken_[code]) continue;
        give(code, c);
        // Only codes given here enter newlyGiven_; codes replayed through give are not recorded
        // again.
        newlyGiven_.emplace_back(code, c);
        return code;
    }
    // All 78 codes are taken.
    return std::nullopt;
}

void CharacterMap::give(std::uint8_t code, char32_t c) {
    characters_[code] = c;
    taken_[code] = true;
    others_[c] = code;
    ++version_;
}

}  // namespace staging
