// After a key that may change the text, the rows of the cursor's line are
// looked at: where a long line's rows are not as word wrap lays them out (a
// word an insert pushed onto a row of its own, room a deletion left that the
// next row's first word would take, an empty row inside the line), the line
// is rewritten as a paste of it is typed, its rows broken at blanks, and the
// cursor goes back to the character it was on. The line above the cursor's
// is looked at too: Enter on a row's first column leaves it an empty row. The rewrite is part of the
// key's step to undo. With lines marked nothing is laid out: the rewrite
// would move the block's marks; nor with a margin inside the window, where
// word wrap breaks rows at the margin, a paste at the window's edges; nor a
// line holding a tab. A tab is saved as a tab while its blanks show it: on a
// loaded row they keep their place whatever is typed on the rows before it,
// but rows typed anew are one run of the editor's line, where typing on an
// earlier row would move them off the tab's stop. Nor a line whose layout
// would hide a blank at a row break (see line_keys::hidesBlank).
#include <algorithm>

#include "app/terminal_session.h"
#include "keyboard/paste_keys.h"
#include "line_keys/go_to_line.h"
#include "line_keys/row_layout.h"
#include "line_keys/whole_line_keys.h"

namespace app {

namespace {

line_keys::ShownRows shownRows(const editor::Session& s, line_keys::LineRows rows) {
    line_keys::ShownRows shown;
    for (int record = rows.first; record <= rows.last; record += s.lineWidth) {
        const std::uint8_t* cells = &s.at(record);
        std::string row(cells, cells + s.lineWidth);
        row.erase(std::min(row.find_last_not_of(' ') + 1, row.size()));
        shown.push_back(std::move(row));
    }
    return shown;
}

}  // namespace

launch::HostKey TerminalSession::layOutTurn(bool atLoop, std::size_t at, terminal::Terminal& terminal) {
    if (!atLoop || !watch_.session()) return {};
    const editor::Session& s = *watch_.session();
    const bool marginsAtEdges = s.marginIndent == 0 && s.marginTail == 0;
    if (s.commandMode || s.tabsMode || s.blockStart != editor::noBlock || !marginsAtEdges) return {};
    const origins::OriginShadow& shadow = edit_->shadow();
    const int width = s.lineWidth, firstText = s.textBase + width;
    // The cursor's line, and the line of text above it, which Enter may have left with an empty row.
    const line_keys::LineRows cursorLine = line_keys::lineRowsOf(s.lineStart, s, shadow);
    std::vector<line_keys::LineRows> lines;
    if (cursorLine.first > firstText &&
        shadow.lastImage()[static_cast<std::size_t>((cursorLine.first - width - firstText) / width)].kind ==
            origins::RecordKind::line)
        lines.push_back(line_keys::lineRowsOf(cursorLine.first - width, s, shadow));
    lines.push_back(cursorLine);
    std::vector<line_keys::ShownRows> shown;
    for (const line_keys::LineRows& rows : lines) shown.push_back(shownRows(s, rows));
    const auto rowWidth = static_cast<std::size_t>(width);
    // A row the cursor stands on empty was just opened (a blank typed past a
    // row's end opens one): that blank is the line's once the row holds text.
    const std::size_t cursorRow = static_cast<std::size_t>((s.lineStart - cursorLine.first) / width);
    if (shown.back()[cursorRow].empty() && cursorRow > 0) return {};
    if (std::none_of(shown.begin(), shown.end(),
                     [&](const auto& rows) { return line_keys::mayWantLayout(rows, rowWidth); }))
        return {};
    // The lines to rewrite: from the first whose rows are not laid out to the last.
    const std::vector<std::string> bytes =
        linesAsTheyStand(at, line_keys::lineOfRecord(s, shadow, lines.front().first), lines.size());
    std::vector<std::optional<PastedLines>> pasted;
    std::size_t from = lines.size(), to = 0;
    for (std::size_t line = 0; line < bytes.size() && line < lines.size(); ++line) {
        pasted.push_back(pastedForm({bytes[line]}, at));
        const bool holdsTab = bytes[line].find('\t') != std::string::npos;
        if (!pasted.back() || holdsTab || line_keys::hidesBlank(pasted.back()->typed.front(), rowWidth) ||
            line_keys::laidOut(pasted.back()->typed.front(), shown[line], rowWidth))
            continue;
        from = std::min(from, line);
        to = line + 1;
    }
    if (from >= to || pasted.size() != lines.size()) return {};
    const std::size_t onCursor = lines.size() - 1;
    const line_keys::RowCursor here{static_cast<std::size_t>((s.lineStart - cursorLine.first) / width),
                                    s.cursorPtr - s.lineStart};
    const std::optional<line_keys::RowCursor> cursor =
        to > onCursor ? line_keys::cursorOnceLaidOut(pasted[onCursor]->typed.front(), shown[onCursor], here, rowWidth)
                      : here;
    if (!cursor) return {};
    PastedLines rewritten;
    auto row = static_cast<int>(cursor->row);
    for (std::size_t line = from; line < to; ++line) {
        rewritten.text += pasted[line]->text;
        rewritten.typed.push_back(pasted[line]->typed.front());
        if (line < onCursor) row += keyboard::rowsTyped(pasted[line]->typed.front(), rowWidth);
    }
    rewriteLines({lines[from].first, lines[to - 1].last}, rewritten, {.row = row, .col = cursor->col, .ownStep = false},
                 terminal);
    return {};
}

}  // namespace app
