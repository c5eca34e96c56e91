#pragma once
// How a cell of the PC text screen looks in a curses terminal: its colours (16
// where the terminal has them, else 8 and bold), blink, and its glyph. In a
// locale without UTF-8 the glyphs fall back to the terminal's line-drawing set
// or to ASCII, never to nothing.
#include <array>
#include <cstdint>

#include <curses.h>

namespace app {

class CellPainter {
public:
    // Sets up the colour pairs; call once curses has started.
    CellPainter();

    // Draws the cell (character in the low byte, attribute in the high byte) at row, col.
    void put(int row, int col, std::uint16_t cell) const;

private:
    short pairFor(int foreground, int background) const;
    attr_t lookFor(std::uint8_t attribute) const;

    bool utf8_;
    bool sixteenColours_ = false;
    std::array<chtype, 256> fallback_{};  // the glyphs where the locale has no UTF-8
};

}  // namespace app
