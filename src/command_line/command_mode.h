#pragma once
// Command mode: switching to and from it, and the keys that run the command line.
#include "editor/session_state.h"

namespace command_line {

// Esc: enters command mode, or leaves it and puts the cursor back at savedCursor.
editor::Cursor toggleCommandMode(editor::Session& s, editor::Cursor cursor);

// F10: runs the command line, entering command mode first; leaves it again
// when the command posted nothing (after a find, onto the occurrence).
editor::Cursor executeCommandKey(editor::Session& s, editor::Cursor cursor);

// Enter in command mode: runs the command line and stays on the command row.
editor::Cursor enterCommand(editor::Session& s, editor::Cursor cursor);

// Takes the marker off savedCursor and puts it back at the new position,
// without touching the margins.
void moveMarker(editor::Session& s, editor::Cursor to);

}  // namespace command_line
