#pragma once
// The help list: 66 NUL-ended lines shown by F1 and scrolled line by line.
#include "editor/session_state.h"

namespace help {

inline constexpr int helpLastLine = editor::helpLineCount - 1;

// The help text, its lines one after another, each ended by a NUL.
extern const char helpText[];

// Records where each help line starts, walking the text from "FUNCTION KEYS".
void buildHelpIndex(editor::Session& s);

// The column every help line starts at: the lines centred as a block 20 wide.
// In a window narrower than 20 columns they start at its left edge.
int helpColumn(const editor::Session& s);

// F1: the help lines in the text rows, scrolled with Up and Down until Esc or
// Ctrl-Break; the text, the cursor and the modes as before afterwards.
editor::Cursor showHelp(editor::Session& s, editor::Cursor cursor);

}  // namespace help
