#pragma once
// Checks that the text image, the view and the cursor are as every key must leave them.
#include <string>

#include "editor/session_state.h"

namespace editor {

// An empty string when all holds, else what is wrong.
std::string checkInvariants(const Session& s, Cursor cursor);

}  // namespace editor
