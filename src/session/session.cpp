#include "session/session.h"

#include <algorithm>
#include <optional>

#include "blocks/block_case.h"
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

namespace session {

namespace {

constexpr std::uint16_t ctrlBreak = 0x0000, f4Key = 0x3E00, f9Key = 0x4300, escKey = 0x011B;
constexpr std::uint8_t yScanCode = 0x15;
// Entries followed by at least this many others run in command mode only after
// leaving it (class A); fewer than classCFollowing are text-mode keys (class D).
constexpr int classAFollowing = 43, classBFollowing = 20, classCFollowing = 16;

enum class Outcome { keepGoing, quit, file };

// Enter belongs to the mode it is pressed in: the ruler, the command line or the text.
editor::Cursor enterKey(editor::Session& s, editor::Cursor cursor) {
    if (s.tabsMode) return tabs_mode::applyEditedRuler(s, cursor);
    if (s.commandMode) return command_line::enterCommand(s, cursor);
    if (s.enterMode) return editor::insertLineBelow(s, {cursor.row, s.leftMargin});
    return editor::cursorDown(s, {cursor.row, s.leftMargin});
}

}  // namespace

// The position of a key decides in which modes it runs (see the mode check in keyLoop).
const KeyEntry keyTable[keyTableSize] = {
    {0x7700, editor::screenTopRow},             // Ctrl-Home   class A
    {0x7500, editor::screenLastRow},            // Ctrl-End
    {0x4800, editor::cursorUp},                 // Up
    {0x5000, editor::cursorDown},               // Down
    {0x1100, editor::toggleWrap},               // Alt-W       class B
    {0x8400, editor::fileTop},                  // Ctrl-PgUp
    {0x7300, editor::wordLeft},                 // Ctrl-Left
    {0x5200, editor::toggleInsert},             // Ins
    {0x2D00, editor::toggleEnter},              // Alt-X
    {0x1200, editor::eraseToLineEnd},           // Alt-E
    {0x3B00, help::showHelp},                   // F1
    {0x3D00, editor::toggleEnter},              // F3
    {0x4000, editor::eraseToLineEnd},           // F6
    {0x7400, editor::wordRight},                // Ctrl-Right
    {0x2200, editor::toggleGraphic},            // Alt-G
    {0x4F00, editor::lineEndKey},               // End
    {0x4D00, editor::cursorRight},              // Right
    {0x4B00, editor::cursorLeft},               // Left
    {0x4900, editor::pageUp},                   // PgUp
    {0x4700, editor::lineHome},                 // Home
    {0x5100, editor::pageDown},                 // PgDn
    {0x0E08, editor::deletePreviousCharacter},  // Backspace
    {0x7600, editor::fileBottom},               // Ctrl-PgDn
    {0x5300, editor::deleteCharacter},          // Del
    {0x1C0D, enterKey},                         // Enter
    {0x0F00, ruler::tabLeft},                   // Shift-Tab
    {0x0F09, ruler::tabRight},                  // Tab
    {0x4200, tabs_mode::enterTabsMode},         // F8          class C
    {0x011B, command_line::toggleCommandMode},  // Esc
    {0x4400, command_line::executeCommandKey},  // F10
    {0x1910, paging::autoPaging},               // Ctrl-P
    {0x3200, blocks::moveBlock},                // Alt-M       class D
    {0x2E00, blocks::copyBlockKey},             // Alt-C
    {0x2600, blocks::markBlockLine},            // Alt-L
    {0x2000, blocks::deleteBlock},              // Alt-D
    {0x3C00, editor::insertLineBelowAtMargin},  // F2
    {0x4100, editor::splitLine},                // F7
    {0x3F00, editor::deleteLine},               // F5
    {0x1900, paging::userPageMarkKey},          // Alt-P
    {0x1F00, blocks::smallLetters},             // Alt-S
    {0x1400, blocks::capitalLetters},           // Alt-T
    {0x1600, blocks::unmarkBlock},              // Alt-U
    {0x1300, blocks::reformatKey},              // Alt-R
    {0x1700, editor::insertLineBelow},          // Alt-I
    {0x1E00, editor::insertLineAbove},          // Alt-A
    {0x2400, blocks::justifyKey},               // Alt-J
    {0x2F00, blocks::centreKey},                // Alt-V
};

namespace {

// Runs a key found in the table at index i, after the mode check.
editor::Cursor runTableKey(editor::Session& s, editor::Cursor cursor, int i) {
    const KeyClass keyClass = keyClassAt(i);
    const bool refused = s.tabsMode ? (keyClass != KeyClass::B) : (s.commandMode && keyClass == KeyClass::D);
    if (refused) {
        editor::showMessage(s, editor::msg::notAllowedHere);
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

editor::Cursor dispatchKey(editor::Session& s, editor::Cursor cursor, std::uint16_t keyWord) {
    for (int i = 0; i < keyTableSize; ++i) {
        if (keyTable[i].keyWord == keyWord) return runTableKey(s, cursor, i);
    }
    return editor::typeKey(s, cursor, keyWord);
}

namespace {

// Handles one key; tells the loop whether the session ends.
Outcome handleKey(editor::Session& s, editor::Cursor& cursor, std::uint16_t key) {
    if (key == ctrlBreak) return Outcome::quit;
    if (key == f4Key) {
        if (!s.modifiedFlag) return Outcome::quit;
        editor::showMessage(s, editor::msg::areYouSure);
        if ((s.con.waitKey() >> 8) == yScanCode) return Outcome::quit;
        s.messageHold = 2;
        return Outcome::keepGoing;
    }
    if (key == f9Key) return Outcome::file;
    if (s.tabsMode && key == escKey) {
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
            if (observer) {
                observer->mayResume(s, cursor);
                observer->beforeKey(s, cursor);
            }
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
    const std::uint8_t flow = s.flowOption & 0xFF;
    s.wrapMode = (flow != 0 && flow != 2) ? 1 : 0;
    s.screenTop = s.textBase;
    editor::computeBufferLimits(s);
    editor::blankBytes(s, s.scratchBase + 1, s.lineWidth);  // the command line starts blank, whatever the file left there
    paging::setPagingDefaults(s);
    ruler::applyRuler(s, reinterpret_cast<const std::uint8_t*>(ruler::defaultRulerText));
    s.rulerError = 0;
    ruler::saveMargins(s);
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    const bool empty = text::importText(s);
    if (s.textEnd > s.textLimit) editor::raiseError(s, editor::msg::bufferTooSmall);
    s.textLimit -= s.lineWidth;
    s.wrapMode = flow != 0 ? 1 : 0;
    ruler::restoreMargins(s);
    editor::clearBlock(s);
    editor::Cursor cursor = editor::fileTop(s, {s.windowTop + 1, s.leftMargin});
    cursor = command_line::toggleCommandMode(s, cursor);
    cursor = editor::refreshMessage(s, cursor);
    editor::refreshStatus(s, cursor);
    cursor = editor::eraseToLineEnd(s, cursor);
    if (empty) cursor = command_line::toggleCommandMode(s, cursor);
    return cursor;
}

// The start; nothing when the text does not fit. Any other raised message
// resumes at the key loop, as it would after a key.
std::optional<editor::Cursor> start(editor::Session& s) {
    try {
        return startSession(s);
    } catch (const editor::RaisedError& e) {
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
    const std::int16_t result = cursor ? keyLoop(s, *cursor, observer) : bufferTooSmallResult;
    con.normalCursor();
    return result;
}

}  // namespace session
