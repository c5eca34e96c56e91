#pragma once
// Margins, tab stops and the ruler line that defines them.
#include <cstdint>

#include "editor/session_state.h"

namespace ruler {

using editor::Cursor;
using editor::Session;

// "    L    T    T ... T    R    R": L at 4, T every fifth column from 9 to 69, R at 74 and 79.
extern const char defaultRulerText[81];

void resetMargins(Session& s);
void computeMarginValues(Session& s);
void saveMargins(Session& s);
void restoreMargins(Session& s);

// Parses lineWidth ruler characters into tab stops and margins, rebuilds
// rulerText and saves the new margin set. Expects the margins reset on entry.
void applyRuler(Session& s, const std::uint8_t* line);

Cursor tabRight(Session& s, Cursor cursor);
Cursor tabLeft(Session& s, Cursor cursor);

}  // namespace ruler
