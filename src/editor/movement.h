#pragma once
// Keys that move only the cursor or the view.
#include "editor/session_state.h"

namespace editor {

Cursor cursorUp(Session& s, Cursor cursor);
Cursor cursorDown(Session& s, Cursor cursor);
Cursor cursorLeft(Session& s, Cursor cursor);
Cursor cursorRight(Session& s, Cursor cursor);
Cursor lineHome(Session& s, Cursor cursor);
Cursor lineEndKey(Session& s, Cursor cursor);
Cursor wordLeft(Session& s, Cursor cursor);
Cursor wordRight(Session& s, Cursor cursor);
Cursor screenTopRow(Session& s, Cursor cursor);
Cursor screenLastRow(Session& s, Cursor cursor);
Cursor pageUp(Session& s, Cursor cursor);
Cursor pageDown(Session& s, Cursor cursor);
Cursor fileTop(Session& s, Cursor cursor);
Cursor fileBottom(Session& s, Cursor cursor);

// The last non-blank byte between the margins (the left-margin byte on a blank line):
// sets cursorPtr to it and returns its column.
int lineEndPos(Session& s);

void viewEnd(Session& s);
void viewFrom(Session& s, int top);

}  // namespace editor
