#include "command_line/command_mode.h"

#include <algorithm>

#include "editor/messages.h"
#include "editor/screen.h"
#include "ruler/ruler.h"

namespace command_line {

using editor::Cursor;
using editor::Session;

namespace {

Cursor enterCommandMode(Session& s, Cursor cursor) {
    s.commandMode = 1;
    ruler::saveMargins(s);
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    cursor.col = std::clamp<int>(cursor.col, s.leftMargin, s.rightMargin);
    s.savedCursor = cursor;
    s.markerState = 0xF7;
    return {s.commandRow, s.windowLeft};
}

Cursor leaveCommandMode(Session& s) {
    s.commandMode = 0;
    ruler::restoreMargins(s);
    s.markerState = 0x77;
    editor::drawMarker(s);
    s.markerState = 0;
    Cursor cursor = s.savedCursor;
    if (cursor.col > s.rightMargin || cursor.col < s.leftMargin) {
        cursor.col = std::clamp<int>(cursor.col, s.leftMargin, s.rightMargin);
        editor::showMessage(s, editor::msg::fieldInMargin);
    }
    return cursor;
}

}  // namespace

Cursor toggleCommandMode(Session& s, Cursor cursor) {
    return s.commandMode ? leaveCommandMode(s) : enterCommandMode(s, cursor);
}

}  // namespace command_line
