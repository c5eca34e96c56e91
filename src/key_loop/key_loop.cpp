/*
 * Runs one editing session. The start loads the text and paints the screen. The key loop then
 * repaints the message and status, shows the session to an optional observer, reads a key and acts
 * on it until the user quits or files. Keys are looked up in keyTable, whose order also fixes the
 * modes each key may run in: keyClassAt turns an entry's position into class A to D, and
 * runTableKey refuses or adapts the key by mode. A raised editor::RaisedError ends the session
 * only when the text does not fit.
 */
#include "key_loop/key_loop.h"

#include <algorithm>
#include <optional>

#include "blocks/block_case.h"
#include "blocks/line_blocks.h"
#include "blocks/reformat.h"
#include "command_line/command_mode.h"
#include "console/key_words.h"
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

namespace key_loop {

namespace {

using namespace console::keys;
// Entries followed by at least this many others run in command mode only after
// leaving it (class A); fewer than classCFollowing are text-mode keys (class D).
constexpr int classAFollowing = 43, classBFollowing = 20, classCFollowing = 16;

enum class Outcome { keepGoing, quit, file };

// Enter belongs to the mode it is pressed in: the ruler, the command line or the text.
editor::Cursor enterKey(editor::Session& s, editor::Cursor cursor) {
    // Enter is a class B entry, so it also runs in TABS mode, where it applies the edited ruler.
    // enterMode decides whether Enter opens a new line below or only moves down, both at the left
    // margin.
    if (s.tabsMode) return tabs_mode::applyEditedRuler(s, cursor);
    if (s.commandMode) return command_line::enterCommand(s, cursor);
    if (s.enterMode) return editor::insertLineBelow(s, {cursor.row, s.leftMargin});
    return editor::cursorDown(s, {cursor.row, s.leftMargin});
}

}  // namespace

// The position of a key decides in which modes it runs (see the mode check in keyLoop).
const KeyEntry keyTable[keyTableSize] = {
    {ctrlHome, editor::screenTopRow, StepKind::move},  // Ctrl-Home   class A
    {ctrlEnd, editor::screenLastRow, StepKind::move},
    {up, editor::cursorUp, StepKind::move},
    {down, editor::cursorDown, StepKind::move},
    {alt('w'), editor::toggleWrap, StepKind::move},  // class B
    {ctrlPgUp, editor::fileTop, StepKind::move},
    {ctrlLeft, editor::wordLeft, StepKind::move},
    {ins, editor::toggleInsert, StepKind::move},
    {alt('x'), editor::toggleEnter, StepKind::move},
    {alt('e'), editor::eraseToLineEnd, StepKind::edit},
    {f1, help::showHelp, StepKind::move},
    {f3, editor::toggleEnter, StepKind::move},
    {f6, editor::eraseToLineEnd, StepKind::edit},
    {ctrlRight, editor::wordRight, StepKind::move},
    {alt('g'), editor::toggleGraphic, StepKind::move},
    {end, editor::lineEndKey, StepKind::move},
    {right, editor::cursorRight, StepKind::move},
    {left, editor::cursorLeft, StepKind::move},
    {pgUp, editor::pageUp, StepKind::move},
    {home, editor::lineHome, StepKind::move},
    {pgDn, editor::pageDown, StepKind::move},
    {backspace, editor::deletePreviousCharacter, StepKind::typing},
    {ctrlPgDn, editor::fileBottom, StepKind::move},
    {del, editor::deleteCharacter, StepKind::typing},
    {enter, enterKey, StepKind::edit},
    {shiftTab, ruler::tabLeft, StepKind::move},
    {tab, ruler::tabRight, StepKind::typing},
    {f8, tabs_mode::enterTabsMode, StepKind::move},  // class C
    {esc, command_line::toggleCommandMode, StepKind::move},
    {f10, command_line::executeCommandKey, StepKind::edit},
    {ctrl('p'), paging::autoPaging, StepKind::edit},
    {alt('m'), blocks::moveBlock, StepKind::edit},  // class D
    {alt('c'), blocks::copyBlockKey, StepKind::edit},
    {alt('l'), blocks::markBlockLine, StepKind::move},
    {alt('d'), blocks::deleteBlock, StepKind::edit},
    {f2, editor::insertLineBelowAtMargin, StepKind::edit},
    {f7, editor::splitLine, StepKind::edit},
    {f5, editor::deleteLine, StepKind::edit},
    {alt('p'), paging::userPageMarkKey, StepKind::edit},
    {alt('s'), blocks::smallLetters, StepKind::edit},
    {alt('t'), blocks::capitalLetters, StepKind::edit},
    {alt('u'), blocks::unmarkBlock, StepKind::move},
    {alt('r'), blocks::reformatKey, StepKind::edit},
    {alt('i'), editor::insertLineBelow, StepKind::edit},
    {alt('a'), editor::insertLineAbove, StepKind::edit},
    {alt('j'), blocks::justifyKey, StepKind::edit},
    {alt('v'), blocks::centreKey, StepKind::edit},
};

namespace {

// Runs a key found in the table at index i, after the mode check.
editor::Cursor runTableKey(editor::Session& s, editor::Cursor cursor, int i) {
    const KeyClass keyClass = keyClassAt(i);
    // In TABS mode only class B entries run. In command mode only class D is refused, and in text
    // mode everything runs.
    const bool refused = s.tabsMode ? (keyClass != KeyClass::B) : (s.commandMode && keyClass == KeyClass::D);
    if (refused) {
        editor::showMessage(s, editor::msg::notAllowedHere);
        return cursor;
    }
    // Class A keys leave command mode first. The cursor then keeps its column on the command row,
    // held within the margins: column 3 with margins 10 to 70 becomes 10.
    if (s.commandMode && keyClass == KeyClass::A) {
        const int col = cursor.col;
        cursor = command_line::toggleCommandMode(s, cursor);
        cursor = {s.commandRow, std::clamp<int>(col, s.leftMargin, s.rightMargin)};
    }
    return keyTable[i].handler(s, cursor);
}

}  // namespace

KeyClass keyClassAt(int index) {
    // With 47 entries, Down at index 3 has 43 following and is the last class A key. Tab at index
    // 26 has 20 and is the last class B key. Ctrl-P at index 30 has 16 and is the last class C
    // key, so Alt-M at index 31 begins class D.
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
    if (keyWord == ctrlBackspace) return StepKind::edit;  // a step of its own, never part of a run of typing
    // A word whose low byte is zero carries no character, so it is counted as a move.
    return (keyWord & 0xFF) != 0 ? StepKind::typing : StepKind::move;
}

editor::Cursor dispatchKey(editor::Session& s, editor::Cursor cursor, std::uint16_t keyWord) {
    // The first entry with the key word wins. A key not in the table is typed as a character,
    // whatever the mode.
    for (int i = 0; i < keyTableSize; ++i) {
        if (keyTable[i].keyWord == keyWord) return runTableKey(s, cursor, i);
    }
    return editor::typeKey(s, cursor, keyWord);
}

namespace {

// Handles one key; tells the loop whether the session ends.
Outcome handleKey(editor::Session& s, editor::Cursor& cursor, std::uint16_t key) {
    // Ctrl-Break quits at once, whether or not the text has changed. F4 asks only when the text
    // has changed, and it takes Alt-Y's scan code as yes, whatever character comes with it.
    if (key == ctrlBreak) return Outcome::quit;
    if (key == f4) {
        if (!s.modifiedFlag) return Outcome::quit;
        editor::showMessage(s, editor::msg::areYouSure);
        if (scanOf(s.con.waitKey()) == scanOf(alt('y'))) return Outcome::quit;
        // Any other answer goes back to editing, with messageHold set to 2 as at the loop's start.
        s.messageHold = 2;
        return Outcome::keepGoing;
    }
    if (key == f9) return Outcome::file;
    // Esc is a class C entry, which the table refuses in TABS mode, so leaving TABS mode is
    // handled here, before dispatch.
    if (s.tabsMode && key == esc) {
        cursor = tabs_mode::leaveTabsMode(s, cursor);
        return Outcome::keepGoing;
    }
    cursor = dispatchKey(s, cursor, key);
    return Outcome::keepGoing;
}

std::int16_t keyLoop(editor::Session& s, editor::Cursor cursor, SessionObserver* observer) {
    s.messageHold = 2;
    for (;;) {
        try {
            cursor = editor::refreshMessage(s, cursor);
            editor::refreshStatus(s, cursor);
            // mayResume runs before beforeKey, so the checks see any session that was put back.
            if (observer) {
                observer->mayResume(s, cursor);
                observer->beforeKey(s, cursor);
            }
            // handleKey assigns the cursor only after a handler returns. When a handler raises,
            // the cursor stays as it was before the key, while changes the handler made to the
            // session before the raise remain. Any message other than bufferTooSmall drops the
            // key, and the loop reads the next one.
            switch (handleKey(s, cursor, s.con.waitKey())) {
            case Outcome::quit: return 0;
            case Outcome::file: return static_cast<std::int16_t>(text::exportText(s));
            case Outcome::keepGoing: break;
            }
        } catch (const editor::RaisedError& e) {
            if (e.message == editor::msg::bufferTooSmall) return bufferTooSmallResult;
        }
    }
}

// Everything before the first key: geometry, modes, the default ruler, the load and the first paint.
editor::Cursor startSession(editor::Session& s) {
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    s.con.initVideo();
    s.con.normalCursor();
    // Only the low byte of flowOption counts. Wrap is on during the load only for values other
    // than 0 and 2, and on afterwards for any nonzero value, so 2 loads unwrapped and then wraps.
    const std::uint8_t flow = s.flowOption & 0xFF;
    s.wrapMode = (flow != 0 && flow != 2) ? 1 : 0;
    s.screenTop = s.textBase;
    editor::computeBufferLimits(s);
    editor::blankBytes(s, s.scratchBase + 1,
                       s.lineWidth);  // the command line starts blank, whatever the file left there
    paging::setPagingDefaults(s);
    // The default ruler's margins are saved, then the margins are reset for the load and put back
    // by restoreMargins once the text is in.
    ruler::applyRuler(s, reinterpret_cast<const std::uint8_t*>(ruler::defaultRulerText));
    s.rulerError = 0;
    ruler::saveMargins(s);
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    const bool empty = text::importText(s);
    if (s.textEnd > s.textLimit) editor::raiseError(s, editor::msg::bufferTooSmall);
    // After the fit check, textLimit is lowered by one record, so textEnd <= textLimit + lineWidth
    // holds from here on, which is the bound checkImage asks for.
    s.textLimit -= s.lineWidth;
    s.wrapMode = flow != 0 ? 1 : 0;
    ruler::restoreMargins(s);
    editor::clearBlock(s);
    editor::Cursor cursor = editor::fileTop(s, {s.windowTop + 1, s.leftMargin});
    cursor = command_line::toggleCommandMode(s, cursor);
    cursor = editor::refreshMessage(s, cursor);
    editor::refreshStatus(s, cursor);
    cursor = editor::eraseToLineEnd(s, cursor);
    // Command mode is toggled once for every text and once more for an empty one, so the two start
    // in opposite modes.
    if (empty) cursor = command_line::toggleCommandMode(s, cursor);
    return cursor;
}

// The start; nothing when the text does not fit. Any other raised message
// resumes at the key loop, as it would after a key.
std::optional<editor::Cursor> start(editor::Session& s) {
    try {
        return startSession(s);
    } catch (const editor::RaisedError& e) {
        // Any other raised message keeps the session as far as the start got, and the key loop
        // begins on the first text row at the left margin.
        if (e.message == editor::msg::bufferTooSmall) return std::nullopt;
        return editor::Cursor{s.windowTop + 1, s.leftMargin};
    }
}

}  // namespace

std::int16_t KBDT(const pc::DataSegment& ds, console::Console& con, const editor::SessionArgs& args,
                  SessionObserver* observer) {
    editor::Session s(ds, con, args);
    help::buildHelpIndex(s);
    const std::optional<editor::Cursor> cursor = start(s);
    // A failed start gives the same -7 that keyLoop gives when the text later outgrows the buffer.
    const std::int16_t result = cursor ? keyLoop(s, *cursor, observer) : bufferTooSmallResult;
    con.normalCursor();
    return result;
}

}  // namespace key_loop
