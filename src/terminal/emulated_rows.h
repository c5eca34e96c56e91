#pragma once
// The emulated screen's rows as the terminal's picture holds them, taken again
// only where video memory marks a row as written since the last time.
#include <cstdint>

#include "pc/pc.h"
#include "terminal/screen_output.h"

namespace terminal {

// Where the emulated screen stands in the picture, and how much of it is shown.
struct ScreenPlace {
    int top, left, rows, cols;
};

// Copies into the picture the shown rows that were written since the last
// call, those of alsoRows (bit r for row r) and, when every is set, all of
// them; marks the picture rows it copied as changed.
void copyWrittenRows(pc::Pc& machine, Picture& picture, const ScreenPlace& place, std::uint32_t alsoRows, bool every);

}  // namespace terminal
