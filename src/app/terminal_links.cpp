/*
 * Builds what the terminal is given of the editor at a key wait: a copy of the window, margins,
 * modes, free space, ruler and the cursor's row bytes. With a shadow, it also counts the rows of
 * the cursor's file line above and below, asking the shadow record by record whether the line goes
 * on. If that shadow is followed, it adds the file line the status row stands for. terminalHooks
 * lends the stop-signal test and the crash cleanup's restore setter, and rowGoesOn asks the same
 * question for one screen row.
 */
#include "app/terminal_links.h"

#include <algorithm>

#include "disk/signal_guard.h"
#include "editor/screen.h"
#include "editor/text_image.h"
#include "line_keys/go_to_line.h"

namespace app {

namespace {

// The file line of the record the status row stands for, the text's first being firstLine.
long fileLineOf(const editor::Session& s, editor::Cursor cursor, const origins::OriginShadow& shadow, long firstLine) {
    // In command mode, but not tabs mode, the saved cursor is used in place of the one given.
    const editor::Cursor shown = s.commandMode && !s.tabsMode ? s.savedCursor : cursor;
    const int record = editor::recordStart(s, editor::cellAddress(s, shown.row, std::min(shown.col, s.windowRight)));
    return firstLine - 1 + static_cast<long>(line_keys::lineOfRecord(s, shadow, record));
}

}  // namespace

keyboard::EditorView editorViewOf(const editor::Session& s, editor::Cursor cursor, const origins::OriginShadow* shadow,
                                  long firstLine) {
    keyboard::EditorView view{
        s.windowLeft, s.windowRight, s.lineWidth,   s.leftMargin, s.rightMargin,           s.insertMode,
        s.wrapMode,   s.graphicMode, s.commandMode, s.tabsMode,   s.textLimit - s.textEnd, {},
        {},           cursor.col};
    view.ruler.assign(s.rulerText.begin(), s.rulerText.begin() + s.lineWidth);
    const std::uint8_t* line = &s.at(s.lineStart);  // a record never reaches past the segment's end
    view.cursorLine.assign(line, line + s.lineWidth);
    // Steps back one record (lineWidth bytes) at a time, stopping above textBase or at the first
    // record whose line does not go on; with no shadow the count stays 0.
    for (int record = s.lineStart - s.lineWidth; shadow && record > s.textBase; record -= s.lineWidth) {
        if (!shadow->lineGoesOn(static_cast<std::uint16_t>(record))) break;
        ++view.rowsAboveInLine;
    }
    // Stops two records short of textEnd, so a record is counted only while one follows it inside
    // the text.
    for (int record = s.lineStart; shadow && record + s.lineWidth < s.textEnd - s.lineWidth; record += s.lineWidth) {
        if (!shadow->lineGoesOn(static_cast<std::uint16_t>(record))) break;
        ++view.rowsBelowInLine;
    }
    view.commandRow = s.commandRow;
    view.windowTop = s.windowTop;
    if (shadow && shadow->followed()) view.fileLine = fileLineOf(s, cursor, *shadow, firstLine);
    return view;
}

terminal::ProgramHooks terminalHooks() {
    return {[] { return disk::SignalGuard::stopSignal() != 0; }, disk::crashCleanup::setTerminalRestore};
}

bool rowGoesOn(const editor::Session& s, const origins::OriginShadow& shadow, int row) {
    if (row < s.windowTop || row > s.lastTextRow) return false;
    // For example, with lineWidth 80, two rows below windowTop the record starts at screenTop +
    // 160.
    return line_keys::lineGoesOnInText(s, shadow, s.screenTop + (row - s.windowTop) * s.lineWidth);
}

}  // namespace app
