/*
 * Runs TABS mode's entry and exits. Entering passes through command mode first so the command row
 * is set up, then puts the ruler there for editing. Enter applies the edited row as the ruler
 * before leaving, and Esc only leaves. Leaving restores command mode and toggles it off, then
 * reports any ruler error recorded while in the mode.
 */
#include "tabs_mode/tabs_mode.h"

#include <cstring>

#include "command_line/command_mode.h"
#include "editor/line_ops.h"
#include "editor/messages.h"
#include "editor/screen.h"
#include "ruler/ruler.h"

namespace tabs_mode {

using editor::Cursor;
using editor::Session;

Cursor enterTabsMode(Session& s, Cursor cursor) {
    s.rulerError = 0;
    if (!s.commandMode) cursor = command_line::toggleCommandMode(s, cursor);
    s.commandMode = 0;
    s.tabsMode = 1;
    s.messageHold = 2;
    cursor = editor::refreshMessage(s, {s.commandRow, s.windowLeft});
    // The ruler's lineWidth bytes overwrite the command row's line and are painted, so editing
    // starts from the current stops and margins.
    std::memcpy(&s.at(s.lineStart), s.rulerText.data(), s.lineWidth);
    editor::paintRows(s, s.commandRow, 1);
    return cursor;
}

Cursor applyEditedRuler(Session& s, Cursor cursor) {
    ruler::applyRuler(s, &s.at(s.scratchBase + 1));
    return leaveTabsMode(s, cursor);
}

Cursor leaveTabsMode(Session& s, Cursor) {
    const Cursor start = editor::refreshMessage(s, {s.commandRow, s.windowLeft});
    editor::blankToLineEnd(s, start);  // leaving always succeeds, whatever the ruler holds
    s.con.writeCells(s.windowBottom, s.windowRight - 1, editor::blank, editor::rowAttribute(s, s.windowBottom, 0), 2);
    s.messageHold = 2;
    // Marked as command mode so that the toggle below takes the session back to text mode.
    s.commandMode = 1;
    const Cursor cursor = command_line::toggleCommandMode(s, start);
    s.tabsMode = 0;
    if (s.rulerError != 0) {
        editor::showMessage(s, s.rulerError == 1 ? editor::msg::marginsIgnored : editor::msg::tooManyTabs);
        s.messageHold = 3;
    }
    s.rulerError = 0;
    return cursor;
}

}  // namespace tabs_mode
