/*
 * Paints PC text-screen cells in a curses window: the high byte of a cell picks colours and blink,
 * the low byte a code-page 437 glyph. The constructor must run after curses starts; it sets up
 * colour pairs and, in a locale without UTF-8, a 256-entry fallback table that put uses instead of
 * wide characters. pairFor numbers pairs the same way when creating them and when drawing.
 */
#include "app/screen_cells.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#include <string>
#include <utility>

#include "pc/cp437.h"

namespace app {

namespace {

// PC colour numbers (blue 1, red 4, ...) in curses' order (red 1, blue 4, ...).
constexpr short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The line-drawing character the terminal has for a glyph, if any.
chtype lineDrawing(char32_t glyph) {
    // Single- and double-line box pieces share one curses piece each, so double frames come out
    // single.
    static const std::pair<const char32_t*, chtype> groups[] = {
        {U"─═", ACS_HLINE},   {U"│║", ACS_VLINE},     {U"┌╔╒╓", ACS_ULCORNER}, {U"┐╗╕╖", ACS_URCORNER},
        {U"└╚╘╙", ACS_LLCORNER}, {U"┘╝╛╜", ACS_LRCORNER}, {U"├╠╞╟", ACS_LTEE},  {U"┤╣╡╢", ACS_RTEE},
        {U"┬╦╤╥", ACS_TTEE},  {U"┴╩╧╨", ACS_BTEE},     {U"┼╬╪╫", ACS_PLUS},     {U"░▒▓", ACS_CKBOARD},
        {U"█▄▀▌▐■", ACS_BLOCK}, {U"↑", ACS_UARROW},    {U"↓", ACS_DARROW},      {U"←", ACS_LARROW},
        {U"→", ACS_RARROW},   {U"°", ACS_DEGREE},      {U"±", ACS_PLMINUS},     {U"·∙•", ACS_BULLET},
        {U"≤", ACS_LEQUAL},   {U"≥", ACS_GEQUAL},      {U"π", ACS_PI},          {U"£", ACS_STERLING},
        {U"♦", ACS_DIAMOND}};
    for (const auto& [glyphs, drawn] : groups)
        for (const char32_t* g = glyphs; *g; ++g)
            if (*g == glyph) return drawn;
    return 0;
}

// The glyph spelt in ASCII (é as e), or '?' when ASCII has nothing like it.
chtype asciiFor(char32_t glyph) {
    // A converter is opened and closed for each glyph; this happens only while building the
    // fallback table.
    iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return '?';
    std::string in = pc::utf8(glyph);
    char out[8] = {};
    char* inAt = in.data();
    char* outAt = out;
    std::size_t inLeft = in.size(), outLeft = sizeof out;
    const bool done = iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    // Only a single printable ASCII character counts; longer spellings or control bytes become
    // '?'.
    const bool one = done && outAt - out == 1 && out[0] >= 0x20 && out[0] < 0x7F;
    return one ? static_cast<chtype>(out[0]) : '?';
}

}  // namespace

CellPainter::CellPainter() : utf8_(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    if (has_colors()) {
        start_color();
        // 16 foregrounds on 8 backgrounds need pairs 1 to 128, hence COLOR_PAIRS of at least 129.
        sixteenColours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
        for (short bg = 0; bg < 8; ++bg)
            for (short fg = 0; fg < (sixteenColours_ ? 16 : 8); ++fg)
                if (const short pair = pairFor(fg, bg); pair > 0 && pair < COLOR_PAIRS)
                    init_pair(pair, static_cast<short>(cursesColour[fg & 7] + (fg & 8)), cursesColour[bg]);
    }
    if (utf8_) return;
    for (int b = 0; b < 256; ++b) {
        const char32_t glyph = pc::cp437Glyph(static_cast<std::uint8_t>(b));
        const chtype drawn = lineDrawing(glyph);
        // Printable ASCII stands for itself, then a line-drawing piece, then an ASCII spelling.
        fallback_[b] = glyph >= 0x20 && glyph < 0x7F ? glyph : drawn ? drawn : asciiFor(glyph);
    }
}

short CellPainter::pairFor(int fg, int bg) const {
    // Sixteen colours: foreground 14 on background 1 is 1 + 16 + 14 = 31. Eight colours: bg*8 +
    // (fg&7), so white on black and black on black share pairs, and black on black is pair 0.
    return sixteenColours_ ? static_cast<short>(1 + bg * 16 + fg) : static_cast<short>(bg * 8 + (fg & 7));
}

attr_t CellPainter::lookFor(std::uint8_t attribute) const {
    // Only three background bits count; bit 7 is blink, not a bright background.
    const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
    attr_t look = A_NORMAL;
    if (!has_colors()) {
        // Without colours, a background brighter than its foreground is shown as reverse video.
        if (bg > fg) look |= A_REVERSE;
    } else if (!sixteenColours_ && (fg & 8)) {
        look |= A_BOLD;
    }
    if (attribute & 0x80) look |= A_BLINK | A_UNDERLINE;  // blinking, and visibly so where blink is not shown
    return look;
}

void CellPainter::put(int row, int col, std::uint16_t cell) const {
    const auto attribute = static_cast<std::uint8_t>(cell >> 8);
    const auto b = static_cast<std::uint8_t>(cell & 0xFF);
    const short pair = has_colors() ? pairFor(attribute & 0x0F, (attribute >> 4) & 0x07) : 0;
    const attr_t look = lookFor(attribute);
    if (!utf8_) {
        mvaddch(row, col, fallback_[b] | look | COLOR_PAIR(pair));
        return;
    }
    const wchar_t glyph[2] = {static_cast<wchar_t>(pc::cp437Glyph(b)), 0};
    cchar_t shown;
    setcchar(&shown, glyph, look, pair, nullptr);
    mvadd_wch(row, col, &shown);
}

}  // namespace app
