#pragma once
// Inserting, deleting, erasing and splitting whole line records.
#include <cstdint>

#include "editor/session_state.h"
#include "pc/data_watch.h"

namespace editor {

Cursor insertLineBelow(Session& s, Cursor cursor);
// insertLineBelow, telling the data watch how the cursor line now meets the
// new record: a line end (the keys that make lines) or its line going on (word wrap).
Cursor openRecordBelow(Session& s, Cursor cursor, pc::RecordEnd before);
Cursor insertLineBelowAtMargin(Session& s, Cursor cursor);  // F2
Cursor insertLineAbove(Session& s, Cursor cursor);
Cursor deleteLine(Session& s, Cursor cursor);  // F5
Cursor eraseToLineEnd(Session& s, Cursor cursor);
// Blanks the cursor line from the cursor to its record's end and repaints the row; no guards.
void blankToLineEnd(Session& s, Cursor cursor);
Cursor splitLine(Session& s, Cursor cursor);

// True when only the START and END lines are left.
bool holdsNoTextLine(const Session& s);
// What every deletion of the last text line leaves: one blank line after
// START, the cursor on it, with ENTER mode on.
Cursor restoreEmptyText(Session& s);

// Moves everything after the cursor line up by n bytes; the caller fills the gap.
void openGapAfterLine(Session& s, std::uint16_t n);
// Removes the records first .. last and closes the gap.
Cursor deleteLineRange(Session& s, Cursor cursor, std::uint16_t first, std::uint16_t last, bool isBlock);

}  // namespace editor
