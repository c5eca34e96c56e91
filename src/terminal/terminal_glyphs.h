#pragma once
// How each PC character is written to the terminal: as UTF-8 where the locale
// has it; otherwise box drawing, arrows and a few symbols through the
// terminal's line-drawing set, and everything else in ASCII (é as e, '?' where
// ASCII has nothing like it), never as nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "terminal/terminal_abilities.h"

namespace terminal {

struct Glyph {
    std::string bytes;
    bool lineDrawing = false;  // to be sent with the line-drawing set switched on
};

class TerminalGlyphs {
public:
    explicit TerminalGlyphs(const TerminalAbilities& abilities);
    // The glyph for a character of the PC's character set.
    const Glyph& of(std::uint8_t pcCharacter) const { return glyphs_[pcCharacter]; }

private:
    bool utf8_;
    std::string lineDrawingMap_;
    std::array<Glyph, 256> glyphs_;
    Glyph make(char32_t c) const;
};

}  // namespace terminal
