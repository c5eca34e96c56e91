#pragma once
// The guards every change passes and the way a key is abandoned.
#include "editor/messages.h"
#include "editor/session_state.h"

namespace editor {

// Shows the message and abandons the current key.
[[noreturn]] void raiseError(Session& s, const char* message);

// Refuses a change to a page-mark line with "Cannot alter paging".
void pageMarkGuard(Session& s);
// Counts a change to the text, unless the cursor is on the command row.
void markModified(Session& s, Cursor cursor);

}  // namespace editor
