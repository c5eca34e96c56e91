#pragma once
// Switching between text mode and command mode.
#include "editor/session_state.h"

namespace command_line {

// Esc: enters command mode, or leaves it and puts the cursor back at savedCursor.
editor::Cursor toggleCommandMode(editor::Session& s, editor::Cursor cursor);

}  // namespace command_line
