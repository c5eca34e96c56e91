#include "session/session.h"

#include <algorithm>
#include <optional>

#include "blocks/block_case.h"
#include "console/key_words.h"
#include "blocks/line_blocks.h"
#include "blocks/reformat.h"
#include "command_line/command_mode.h"
#include "editor/line_ops.h"
#include "editor/movement.h"
#include "editor/screen.h"
#include "editor/text_image.h"
#include "editor/typing.h"
#include "help/help_text.h"
#include "paging/paging.h"
#include "ruler/ruler.h"
#include "tabs_mode/tabs_mode.h"
#include "text/text_conversion.h"

namespace editor {

namespace {

using namespace console::keys;
// Entries followed by at least this many others run in command mode only after
// leaving it (class A); fewer than classCFollowing are text-mode keys (class D).
constexpr int classAFollowing = 43, classBFollowing = 20, classCFollowing = 16;

enum class Outcome { keepGoing, quit, file };

// Enter belongs to the mode it is pressed in: the ruler, the command line or the text.
Cursor enterKey(Session& s, Cursor cursor) {
    if (s.tabsMode) return ruler::applyEditedRuler(s, cursor);
    if (s.commandMode) return command_line::enterCommand(s, cursor);
    if (s.enterMode) return insertLineBelow(s, {cursor.row, s.leftMargin});
    return cursorDown(s, {cursor.row, s.leftMargin});
}

}  // namespace

// The position of a key decides in which modes it runs (see the mode check in keyLoop).
const KeyEntry keyTable[keyTableSize] = {
    {ctrlHome, screenTopRow, StepKind::move},               // Ctrl-Home   class A
    {ctrlEnd, screenLastRow, StepKind::move},
    {up, cursorUp, StepKind::move},
    {down, cursorDown, StepKind::move},
    {alt('w'), toggleWrap, StepKind::move},                 // class B
    {ctrlPgUp, fileTop, StepKind::move},
    {ctrlLeft, wordLeft, StepKind::move},
    {ins, toggleInsert, StepKind::move},
    {alt('x'), toggleEnter, StepKind::move},
    {alt('e'), eraseToLineEnd, StepKind::edit},
    {f1, help::showHelp, StepKind::move},
    {f3, toggleEnter, StepKind::move},
    {f6, eraseToLineEnd, StepKind::edit},
    {ctrlRight, wordRight, StepKind::move},
    {alt('g'), toggleGraphic, StepKind::move},
    {end, lineEndKey, StepKind::move},
    {right, cursorRight, StepKind::move},
    {left, cursorLeft, StepKind::move},
    {pgUp, pageUp, StepKind::move},
    {home, lineHome, StepKind::move},
    {pgDn, pageDown, StepKind::move},
    {backspace, deletePreviousCharacter, StepKind::typing},
    {ctrlPgDn, fileBottom, StepKind::move},
    {del, deleteCharacter, StepKind::typing},
    {enter, enterKey, StepKind::edit},
    {shiftTab, ruler::tabLeft, StepKind::move},
    {tab, ruler::tabRight, StepKind::typing},
    {f8, ruler::enterTabsMode, StepKind::move},             // class C
    {esc, command_line::toggleCommandMode, StepKind::move},
    {f10, command_line::executeCommandKey, StepKind::edit},
    {ctrl('p'), paging::autoPaging, StepKind::edit},
    {alt('m'), blocks::moveBlock, StepKind::edit},          // class D
    {alt('c'), blocks::copyBlockKey, StepKind::edit},
    {alt('l'), blocks::markBlockLine, StepKind::move},
    {alt('d'), blocks::deleteBlock, StepKind::edit},
    {f2, insertLineBelowAtMargin, StepKind::edit},
    {f7, splitLine, StepKind::edit},
    {f5, deleteLine, StepKind::edit},
    {alt('p'), paging::userPageMarkKey, StepKind::edit},
    {alt('s'), blocks::smallLetters, StepKind::edit},
    {alt('t'), blocks::capitalLetters, StepKind::edit},
    {alt('u'), blocks::unmarkBlock, StepKind::move},
    {alt('r'), blocks::reformatKey, StepKind::edit},
    {alt('i'), insertLineBelow, StepKind::edit},
    {alt('a'), insertLineAbove, StepKind::edit},
    {alt('j'), blocks::justifyKey, StepKind::edit},
    {alt('v'), blocks::centreKey, StepKind::edit},
};

namespace {

// Runs a key found in the table at index i, after the mode check.
Cursor runTableKey(Session& s, Cursor cursor, int i) {
    const KeyClass keyClass = keyClassAt(i);
    const bool refused = s.tabsMode ? (keyClass != KeyClass::B) : (s.commandMode && keyClass == KeyClass::D);
    if (refused) {
        showMessage(s, msg::notAllowedHere);
        return cursor;
    }
    if (s.commandMode && keyClass == KeyClass::A) {
        const int col = cursor.col;
        cursor = command_line::toggleCommandMode(s, cursor);
        cursor = {s.commandRow, std::clamp<int>(col, s.leftMargin, s.rightMargin)};
    }
    return keyTable[i].handler(s, cursor);
}

}  // namespace

KeyClass keyClassAt(int index) {
    const int following = keyTableSize - 1 - index;
    if (following >= classAFollowing) return KeyClass::A;
    if (following >= classBFollowing) return KeyClass::B;
    if (following >= classCFollowing) return KeyClass::C;
    return KeyClass::D;
}

StepKind stepKindOf(std::uint16_t keyWord) {
    for (const KeyEntry& entry : keyTable) {
        if (entry.keyWord == keyWord) return entry.step;
    }
    if (keyWord == ctrlBreak || keyWord == f4 || keyWord == f9) return StepKind::move;
    if (keyWord == ctrlBackspace) return StepKind::edit;  // its DEL stands alone, never joining a run of typing
    return (keyWord & 0xFF) != 0 ? StepKind::typing : StepKind::move;
}

Cursor dispatchKey(Session& s, Cursor cursor, std::uint16_t keyWord) {
    for (int i = 0; i < keyTableSize; ++i) {
        if (keyTable[i].keyWord == keyWord) return runTableKey(s, cursor, i);
    }
    return typeKey(s, cursor, keyWord);
}

namespace {

// Handles one key; tells the loop whether the session ends.
Outcome handleKey(Session& s, Cursor& cursor, std::uint16_t key) {
    if (key == ctrlBreak) return Outcome::quit;
    if (key == f4) {
        if (!s.modifiedFlag) return Outcome::quit;
        showMessage(s, msg::areYouSure);
        if (scanOf(s.con.waitKey()) == scanOf(alt('y'))) return Outcome::quit;
        s.messageHold = 2;
        return Outcome::keepGoing;
    }
    if (key == f9) return Outcome::file;
    if (s.tabsMode && key == esc) {
        cursor = ruler::leaveTabsMode(s, cursor);
        return Outcome::keepGoing;
    }
    cursor = dispatchKey(s, cursor, key);
    return Outcome::keepGoing;
}

std::int16_t keyLoop(Session& s, Cursor cursor, SessionObserver* observer) {
    s.messageHold = 2;
    for (;;) {
        try {
            cursor = refreshMessage(s, cursor);
            refreshStatus(s, cursor);
            if (observer) observer->beforeKey(s, cursor);
            switch (handleKey(s, cursor, s.con.waitKey())) {
            case Outcome::quit: return 0;
            case Outcome::file: return static_cast<std::int16_t>(host::exportText(s));
            case Outcome::keepGoing: break;
            }
        } catch (const RaisedError& e) {
            if (e.message == msg::bufferTooSmall) return bufferTooSmallResult;
        }
    }
}

// Everything before the first key: geometry, modes, the default ruler, the load and the first paint.
Cursor startSession(Session& s) {
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    s.con.initVideo();
    s.con.normalCursor();
    const std::uint8_t flow = s.flowOption & 0xFF;
    s.wrapMode = (flow != 0 && flow != 2) ? 1 : 0;
    s.screenTop = s.textBase;
    computeBufferLimits(s);
    blankBytes(s, s.scratchBase + 1, s.lineWidth);  // the command line starts blank, whatever the file left there
    paging::setPagingDefaults(s);
    ruler::applyRuler(s, reinterpret_cast<const std::uint8_t*>(ruler::defaultRulerText));
    s.rulerError = 0;
    ruler::saveMargins(s);
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    const bool empty = host::importText(s);
    if (s.textEnd > s.textLimit) raiseError(s, msg::bufferTooSmall);
    s.textLimit -= s.lineWidth;
    s.wrapMode = flow != 0 ? 1 : 0;
    ruler::restoreMargins(s);
    clearBlock(s);
    Cursor cursor = fileTop(s, {s.windowTop + 1, s.leftMargin});
    cursor = command_line::toggleCommandMode(s, cursor);
    cursor = refreshMessage(s, cursor);
    refreshStatus(s, cursor);
    cursor = eraseToLineEnd(s, cursor);
    if (empty) cursor = command_line::toggleCommandMode(s, cursor);
    return cursor;
}

// The start; nothing when the text does not fit. Any other raised message
// resumes at the key loop, as it would after a key.
std::optional<Cursor> start(Session& s) {
    try {
        return startSession(s);
    } catch (const RaisedError& e) {
        if (e.message == msg::bufferTooSmall) return std::nullopt;
        return Cursor{s.windowTop + 1, s.leftMargin};
    }
}

}  // namespace

std::int16_t KBDT(const pc::DataSegment& ds, console::Console& con, const editor::SessionArgs& args,
                  SessionObserver* observer) {
    Session s(ds, con, args);
    help::buildHelpIndex(s);
    const std::optional<Cursor> cursor = start(s);
    const std::int16_t result = cursor ? keyLoop(s, *cursor, observer) : bufferTooSmallResult;
    con.normalCursor();
    return result;
}

}  // namespace editor
