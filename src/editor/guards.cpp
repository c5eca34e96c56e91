/*
 * Shared change guards: an error shows its message, then throws to abandon the key. A page-mark
 * line refuses changes, and a change made on the command row is not counted.
 */
#include "editor/guards.h"

#include "editor/screen.h"

namespace editor {

void raiseError(Session& s, const char* message) {
    showMessage(s, message);
    throw RaisedError{message};
}

void pageMarkGuard(Session& s) {
    if (s.at(s.lineStart) == formFeed) raiseError(s, msg::cannotAlterPaging);
}

void markModified(Session& s, Cursor cursor) {
    if (cursor.row != s.commandRow) s.modifiedFlag = 1;
}

}  // namespace editor
