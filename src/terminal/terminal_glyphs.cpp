#include "terminal/terminal_glyphs.h"

#include <iconv.h>

#include <utility>

#include "pc/cp437.h"
#include "staging/character_map.h"

namespace terminal {

namespace {

// The VT100 line-drawing letter for a glyph, and ASCII to use when the terminal
// has no line-drawing set.
struct Drawn {
    char letter;
    char ascii;
};

std::optional<Drawn> lineDrawing(char32_t glyph) {
    // Each string lists the glyphs that share one VT100 letter; the inner loop stops at the
    // string's terminating zero.
    static const std::pair<const char32_t*, Drawn> groups[] = {
        {U"─═", {'q', '-'}},     {U"│║", {'x', '|'}},   {U"┌╔╒╓", {'l', '+'}}, {U"┐╗╕╖", {'k', '+'}},
        {U"└╚╘╙", {'m', '+'}},   {U"┘╝╛╜", {'j', '+'}}, {U"├╠╞╟", {'t', '+'}}, {U"┤╣╡╢", {'u', '+'}},
        {U"┬╦╤╥", {'w', '+'}},   {U"┴╩╧╨", {'v', '+'}}, {U"┼╬╪╫", {'n', '+'}}, {U"░▒▓", {'a', '#'}},
        {U"█▄▀▌▐■", {'0', '#'}}, {U"↑", {'-', '^'}},    {U"↓", {'.', 'v'}},    {U"←", {',', '<'}},
        {U"→", {'+', '>'}},      {U"°", {'f', 'o'}},    {U"±", {'g', '#'}},    {U"·∙•", {'~', 'o'}},
        {U"≤", {'y', '<'}},      {U"≥", {'z', '>'}},    {U"π", {'{', '*'}},    {U"£", {'}', 'f'}},
        {U"♦", {'`', '+'}}};
    for (const auto& [glyphs, drawn] : groups)
        for (const char32_t* g = glyphs; *g; ++g)
            if (*g == glyph) return drawn;
    return std::nullopt;
}

// The glyph spelt in ASCII (é as e), or '?' when ASCII has nothing like it.
std::string asciiFor(char32_t glyph) {
    // The converter is opened and closed on every call; of() caches the result, so each character
    // pays this once.
    iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
    std::string in = pc::utf8(glyph);
    char out[8] = {};
    char* inAt = in.data();
    char* outAt = out;
    std::size_t inLeft = in.size(), outLeft = sizeof out;
    const bool done = iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    // Only one printable byte counts: a transliteration into several letters, or a failure, gives
    // '?'.
    const bool one = done && outAt - out == 1 && out[0] >= 0x20 && out[0] < 0x7F;
    return one ? std::string(1, out[0]) : "?";
}

}  // namespace

TerminalGlyphs::TerminalGlyphs(const TerminalAbilities& abilities)
    : utf8_(abilities.utf8), lineDrawingMap_(abilities.lineDrawingOn.empty() ? "" : abilities.lineDrawingMap) {
    for (char32_t c = 0; c < ascii_.size(); ++c) ascii_[c] = make(c);
}

Glyph TerminalGlyphs::make(char32_t c) const {
    if (c >= 0x20 && c < 0x7F) return {std::string(1, static_cast<char>(c))};
    // The recursion ends because standIn itself is exempt from the width check.
    if (c != standIn && staging::terminalColumns(c) != 1) return make(standIn);
    if (utf8_) return {pc::utf8(c)};
    const std::optional<Drawn> drawn = lineDrawing(c);
    if (!drawn) return {asciiFor(c)};
    // acsc is read as letter/byte pairs; the i + 1 bound skips an odd trailing byte.
    for (std::size_t i = 0; i + 1 < lineDrawingMap_.size(); i += 2)
        if (lineDrawingMap_[i] == drawn->letter) return {std::string(1, lineDrawingMap_[i + 1]), true};
    return {std::string(1, drawn->ascii)};
}

}  // namespace terminal
