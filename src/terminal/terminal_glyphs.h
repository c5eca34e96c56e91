#pragma once
// How each character is written to the terminal: as UTF-8 where the locale
// has it; otherwise box drawing, arrows and a few symbols through the
// terminal's line-drawing set, and everything else in ASCII (é as e, '?' where
// ASCII has nothing like it), never as nothing. A character that does not
// take one column of its own (a wide one, one that joins the one before it,
// a control) is written as a stand-in, so that every row keeps its columns.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "terminal/terminal_abilities.h"

namespace terminal {

struct Glyph {
    std::string bytes;
    bool lineDrawing = false;  // to be sent with the line-drawing set switched on
};

// Shown for a character that does not take one column of its own.
inline constexpr char32_t standIn = U'\u25AF';

class TerminalGlyphs {
public:
    explicit TerminalGlyphs(const TerminalAbilities& abilities);
    // The glyph for a character, made the first time it is asked for.
    const Glyph& of(char32_t c) const {
        if (c < ascii_.size()) return ascii_[c];
        const auto made = others_.find(c);
        return made != others_.end() ? made->second : others_.emplace(c, make(c)).first->second;
    }

private:
    bool utf8_;
    std::string lineDrawingMap_;
    std::array<Glyph, 0x80> ascii_;
    mutable std::unordered_map<char32_t, Glyph> others_;
    Glyph make(char32_t c) const;
};

}  // namespace terminal
