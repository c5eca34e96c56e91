#pragma once
// The emulated screen's rows as the terminal's picture holds them, taken again
// only where video memory marks a row as written since the last time.
#include <cstdint>

#include "pc/pc.h"
#include "staging/character_map.h"
#include "terminal/screen_output.h"

namespace terminal {

// Where the emulated screen stands in the picture: `rows` x `cols` of it, from
// its row `fromRow` and column `fromCol`, at the picture's (top, left).
struct ScreenPlace {
    int top, left, rows, cols;
    int fromRow = 0, fromCol = 0;
};

// Copies into the picture the placed rows that were written since the last
// call, those of alsoRows (bit r for the emulated screen's row r) and, when
// every is set, all of them, each code as the character it stands for; marks
// as changed the picture rows where a cell changed (all it copied, when every is set).
void copyWrittenRows(pc::Pc& machine, Picture& picture, const ScreenPlace& place, std::uint32_t alsoRows, bool every,
                     const staging::CharacterMap& characters);

}  // namespace terminal
