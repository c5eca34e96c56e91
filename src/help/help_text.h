#pragma once
// The help list: 66 NUL-ended lines shown by F1.
#include "editor/session_state.h"

namespace help {

inline constexpr int helpLastLine = editor::helpLineCount - 1;

// The help text, its lines one after another, each ended by a NUL.
extern const char helpText[];

// Records where each help line starts, walking the text from "FUNCTION KEYS".
void buildHelpIndex(editor::Session& s);

}  // namespace help
