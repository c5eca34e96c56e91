#include <algorithm>
#include <cstring>

#include "editor/guards.h"
#include "editor/messages.h"
#include "editor/screen.h"
#include "editor/text_image.h"
#include "paging/paging.h"
#include "text/text_conversion.h"

namespace paging {

using editor::Cursor;
using editor::Session;

void setPagingDefaults(Session& s) {
    s.linesPerPage = defaultLinesPerPage;
    std::memcpy(s.pagingPrompt.data(), "55 Print Lines/Page", 20);
}

std::uint16_t insertPageMark(Session& s, std::uint16_t afterLine, const char* mark) {
    editor::adjustBlockForLine(s, afterLine, editor::LineChange::insertedAfter);
    const std::uint16_t line = afterLine + s.lineWidth;
    editor::moveRange(s, line, s.textEnd, s.textEnd + s.lineWidth);
    s.textEnd += s.lineWidth;
    editor::blankBytes(s, line, s.lineWidth);
    std::memcpy(&s.at(line), mark, std::min<std::size_t>(std::strlen(mark), s.lineWidth));  // cut in narrow windows
    return line + s.lineWidth;
}

// Only whole automatic mark lines go: a form feed typed as a character, even one
// starting a line, keeps its line. After a deletion the scan stays on the same
// record, which now holds the next line.
void removeAutoMarks(Session& s) {
    for (std::uint16_t line = s.textBase + s.lineWidth; line < s.textEnd;) {
        if (!text::isAutoMarkRecord(s, line)) {
            line += s.lineWidth;
            continue;
        }
        editor::moveRange(s, line + s.lineWidth, s.textEnd, line);
        s.textEnd -= s.lineWidth;
        editor::adjustBlockForLine(s, line, editor::LineChange::deleted);
    }
}

Cursor userPageMarkKey(Session& s, Cursor cursor) {
    if (s.textLimit - s.textEnd < s.lineWidth) editor::raiseError(s, editor::msg::bufferFull);
    insertPageMark(s, s.lineStart, text::userPageMarkText);
    editor::paintWindow(s);
    return cursor;
}

}  // namespace paging
