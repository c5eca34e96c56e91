#include <algorithm>
#include <cstring>

#include "console/key_words.h"
#include "editor/guards.h"
#include "editor/line_ops.h"
#include "editor/messages.h"
#include "editor/movement.h"
#include "editor/screen.h"
#include "editor/text_image.h"
#include "paging/paging.h"
#include "text/text_conversion.h"

namespace paging {

using editor::Cursor;
using editor::Session;

namespace {

constexpr std::uint16_t escKey = console::keys::esc, leftKey = console::keys::left, rightKey = console::keys::right;
constexpr std::uint8_t enterCode = 13, ctrlD = 4;

enum class Answer { cancel, lines, removeMarks };

// Shows the prompt on the command row: its 19 characters and one blank (its
// NUL ends the painting), the rest of the row as it was.
void showPrompt(Session& s) {
    editor::showMessage(s, editor::msg::pagingKeys);
    s.lineStart = s.scratchBase + 1;
    editor::writeBytes(s, s.lineStart, s.pagingPrompt.data(),
                       static_cast<std::uint16_t>(std::min<std::size_t>(s.pagingPrompt.size(), s.lineWidth)));
    editor::paintRows(s, s.commandRow, 1);
}

// The prompt's keys; digits are written on the screen only, tens then units.
Answer readAnswer(Session& s) {
    const std::uint8_t attr = editor::rowAttribute(s, s.commandRow, 0);
    int col = s.windowLeft;
    for (;;) {
        s.con.setCursorPos(s.commandRow, col);
        const std::uint16_t key = s.con.waitKey();
        const auto code = static_cast<std::uint8_t>(key & 0xFF);
        const int other = col == s.windowLeft ? s.windowLeft + 1 : s.windowLeft;
        if (key == 0 || key == escKey) return Answer::cancel;
        if (code == enterCode) return Answer::lines;
        if (code == ctrlD) return Answer::removeMarks;
        if (key == leftKey || key == rightKey) {
            col = other;
        } else if (code >= '0' && code <= '9') {
            s.con.writeCells(s.commandRow, col, code, attr, 1);
            col = other;
        }
    }
}

// Reads the two digit cells back from the screen into the prompt and linesPerPage.
void takeLinesPerPage(Session& s) {
    for (int i = 0; i < 2; ++i)
        s.pagingPrompt[i] = static_cast<char>(s.con.readCell(s.commandRow, s.windowLeft + i).character);
    s.linesPerPage = static_cast<std::uint8_t>(10 * (s.pagingPrompt[0] - '0') + (s.pagingPrompt[1] - '0'));
}

// The command row blank again, the hint back at once.
void leavePrompt(Session& s) {
    const Cursor start{s.commandRow, s.windowLeft};
    s.lineStart = s.scratchBase + 1;
    s.lineEnd = s.scratchBase + s.lineWidth;
    s.cursorPtr = s.lineStart;
    editor::eraseToLineEnd(s, start);
    s.messageHold = 2;
}

// An automatic mark after every linesPerPage lines, counted from the first text
// line and again after every user mark; none directly before a user mark.
void placeAutoMarks(Session& s) {
    const int pageBytes = s.linesPerPage * s.lineWidth;
    int p = s.textBase + s.lineWidth;
    while (p + pageBytes <= s.textEnd - s.lineLast) {  // the page's lines all lie before the END line
        const void* mark = std::memchr(&s.at(p), editor::formFeed, static_cast<std::size_t>(pageBytes));
        if (mark) {
            const int at = static_cast<int>(static_cast<const std::uint8_t*>(mark) - &s.at(0));
            p = editor::recordStart(s, at) + s.lineWidth;
        } else if (s.at(p + pageBytes) == editor::formFeed) {
            p += pageBytes;  // a user mark ends this page: the next pass steps over it
        } else {
            p = insertPageMark(s, p + pageBytes - s.lineWidth, text::autoPageMarkText);
        }
    }
}

// Places automatic marks anew, when the text has room for all of them.
void pageText(Session& s) {
    removeAutoMarks(s);
    const int lines = (s.textEnd - s.textBase + 1) / s.lineWidth;
    if (s.textEnd + lines / s.linesPerPage * s.lineWidth > s.textLimit) {
        setPagingDefaults(s);
        editor::viewFrom(s, s.screenTop);
        leavePrompt(s);
        editor::raiseError(s, editor::msg::bufferFull);
    }
    placeAutoMarks(s);
    editor::viewFrom(s, s.screenTop);
}

}  // namespace

Cursor autoPaging(Session& s, Cursor cursor) {
    showPrompt(s);
    const Answer answer = readAnswer(s);
    switch (answer) {
    case Answer::cancel: break;
    case Answer::removeMarks:
        removeAutoMarks(s);
        editor::viewFrom(s, s.screenTop);
        break;
    case Answer::lines:
        takeLinesPerPage(s);
        if (s.linesPerPage == 0) {
            setPagingDefaults(s);
        } else {
            pageText(s);
        }
        break;
    }
    // An automatic mark may have been the only line left: removing the marks
    // then leaves what deleting the last line does.
    if (answer != Answer::cancel && editor::holdsNoTextLine(s)) cursor = editor::restoreEmptyText(s);
    leavePrompt(s);
    return cursor;
}

}  // namespace paging
