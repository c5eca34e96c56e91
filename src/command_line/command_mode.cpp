/*
 * Switches the session between editing the text and command mode, where keys act on the command
 * row. Entering saves the margins, keeps the text cursor (clamped to the reset margins) in
 * savedCursor and marks it; leaving restores the margins, takes the marker off and hands that
 * cursor back. runCommand may move the marker through moveMarker, so leaving after a find lands on
 * the occurrence. Each entry point returns the cursor at which the keys carry on.
 */
#include "command_line/command_mode.h"

#include <algorithm>

#include "command_line/commands.h"
#include "editor/messages.h"
#include "editor/screen.h"
#include "ruler/ruler.h"

namespace command_line {

using editor::Cursor;
using editor::Session;

namespace {

// The marker states drawMarker sees: shown while in command mode, and leaving for the one draw
// that takes the marker off before the state drops to 0.
constexpr std::uint8_t markerShown = 0xF7, markerLeaving = 0x77;

Cursor enterCommandMode(Session& s, Cursor cursor) {
    s.commandMode = 1;
    // The margins are saved before they are reset, so the command row is edited under the reset
    // margins and leaveCommandMode can restore the user's own.
    ruler::saveMargins(s);
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    cursor.col = std::clamp<int>(cursor.col, s.leftMargin, s.rightMargin);
    s.savedCursor = cursor;
    s.markerState = markerShown;
    return {s.commandRow, s.windowLeft};
}

void removeMarker(Session& s) {
    s.markerState = markerLeaving;
    editor::drawMarker(s);
    s.markerState = 0;
}

Cursor leaveCommandMode(Session& s) {
    s.commandMode = 0;
    ruler::restoreMargins(s);
    removeMarker(s);
    Cursor cursor = s.savedCursor;
    // The restored margins may be narrower than the reset ones the cursor was clamped to, so the
    // cursor is clamped again and the user is told.
    if (cursor.col > s.rightMargin || cursor.col < s.leftMargin) {
        cursor.col = std::clamp<int>(cursor.col, s.leftMargin, s.rightMargin);
        editor::showMessage(s, editor::msg::fieldInMargin);
    }
    return cursor;
}

// The loop-top refreshes, run in the middle of F10.
Cursor refresh(Session& s, Cursor cursor) {
    cursor = editor::refreshMessage(s, cursor);
    editor::refreshStatus(s, cursor);
    return cursor;
}

}  // namespace

Cursor toggleCommandMode(Session& s, Cursor cursor) {
    return s.commandMode ? leaveCommandMode(s) : enterCommandMode(s, cursor);
}

void moveMarker(Session& s, Cursor to) {
    removeMarker(s);
    // Clamped to the window, not the margins, so a found occurrence anywhere on the row can carry
    // the marker.
    s.savedCursor = {to.row, std::clamp(to.col, s.windowLeft, s.windowRight)};
    s.markerState = markerShown;
}

Cursor executeCommandKey(Session& s, Cursor cursor) {
    // Entered through F10, the message and status rows are refreshed before the command runs; the
    // returned cursor is not needed.
    if (!s.commandMode) refresh(s, enterCommandMode(s, cursor));
    runCommand(s);
    const Cursor commandStart{s.commandRow, s.windowLeft};
    if (s.messageHold != 0) return commandStart;  // a message stands: stay to correct the command
    refresh(s, commandStart);
    return leaveCommandMode(s);
}

Cursor enterCommand(Session& s, Cursor) {
    // Command mode is kept whether or not a message was posted.
    runCommand(s);
    return {s.commandRow, s.windowLeft};
}

}  // namespace command_line
