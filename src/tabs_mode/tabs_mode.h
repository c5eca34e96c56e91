#pragma once
// TABS mode: the ruler edited on the command row, applied with Enter or
// abandoned with Esc; it always ends in text mode.
#include "editor/session_state.h"

namespace tabs_mode {

// F8, from text or command mode: the ruler copied to the command row for editing.
editor::Cursor enterTabsMode(editor::Session& s, editor::Cursor cursor);
// Enter in TABS mode: the edited ruler becomes the tab stops and margins.
editor::Cursor applyEditedRuler(editor::Session& s, editor::Cursor cursor);
// Esc in TABS mode, and the end of Enter: back to the text, saying what the ruler owes.
editor::Cursor leaveTabsMode(editor::Session& s, editor::Cursor cursor);

}  // namespace tabs_mode
