/*
 * Turns a ruler line into tab stops and margins: each non-blank column becomes a stop, while a
 * state machine reads margins from the marks (0 awaiting L, 1 awaiting R, 2 both read, 3 error).
 * The ruler text is then redrawn from the stops.
 */
#include "ruler/ruler.h"

#include <algorithm>

namespace ruler {

const char defaultRulerText[81] = "    L    T    T    T    T    T    T    T    T    T    T    T    T    T    R    R";

namespace {

void flagMarginError(Session& s) {
    s.marginState = 3;
    if (s.rulerError == 0) s.rulerError = 1;
}

// Reads one mark at screen column c into the margin state.
void readMarginLetter(Session& s, std::uint8_t mark, std::uint8_t c) {
    // Setting bit 0x20 folds a capital letter to its small one, so 'L' and 'l' read alike.
    const std::uint8_t folded = mark | 0x20;
    switch (s.marginState) {
    case 0:
        // L counts as the left margin only as the ruler's first mark; a later L is an error.
        if (folded == 'l' && s.tabCount == 1) {
            s.leftMargin = c;
            s.marginState = 1;
        } else if (folded == 'l') {
            flagMarginError(s);
        }
        break;
    case 1:
        if (folded == 'r') {
            s.rightMargin = c;
            s.marginState = 2;
        }
        break;
    // After both margins are read, or after an error, any further mark flags an error.
    default: flagMarginError(s); break;
    }
}

void rebuildRulerText(Session& s) {
    std::fill_n(s.rulerText.begin(), s.lineWidth, editor::blank);
    for (int i = 0; i < s.tabCount; ++i) s.rulerText[s.tabStops[i] - s.windowLeft] = 'T';
    if (s.marginState == 2) {
        // In state 2 the L was the first mark and no mark followed the R, so the first and last
        // stops are the margin columns.
        s.rulerText[s.tabStops[s.tabCount - 1] - s.windowLeft] = 'R';
        s.rulerText[s.tabStops[0] - s.windowLeft] = 'L';
    }
}

}  // namespace

void applyRuler(Session& s, const std::uint8_t* line) {
    s.tabCount = 0;
    for (int i = 0; i < s.lineWidth; ++i) {
        if (line[i] == editor::blank) continue;
        if (s.tabCount == editor::maxTabStops) {
            s.rulerError = 2;
            break;
        }
        const auto c = static_cast<std::uint8_t>(s.windowLeft + i);
        s.tabStops[s.tabCount++] = c;
        readMarginLetter(s, line[i], c);
    }
    // A blank ruler still leaves one stop at the window's left edge, so tabStops[0] always exists.
    if (s.tabCount == 0) s.tabStops[s.tabCount++] = static_cast<std::uint8_t>(s.windowLeft);
    rebuildRulerText(s);
    if (s.marginState == 1 && s.rulerError == 0) s.rulerError = 1;
    if (s.marginState != 2) resetMargins(s);
    computeMarginValues(s);
    saveMargins(s);
}

Cursor tabRight(Session& s, Cursor cursor) {
    for (int i = 0; i < s.tabCount; ++i) {
        if (s.tabStops[i] > cursor.col) return {cursor.row, s.tabStops[i]};
    }
    return cursor;
}

Cursor tabLeft(Session& s, Cursor cursor) {
    for (int i = s.tabCount - 1; i >= 0; --i) {
        if (s.tabStops[i] < cursor.col) return {cursor.row, s.tabStops[i]};
    }
    return cursor;
}

}  // namespace ruler
