// After a key that may change the text, the rows of the cursor's line (and of
// the line above it, where Enter on a row's first column leaves an empty row)
// are looked at: where a long line's rows are not as word wrap lays them out
// (a word an insert pushed onto a row of its own, room a deletion left that
// the next row's first word would take, an empty row inside the line), the
// line is rewritten as a paste of it is typed, its rows broken at blanks, and
// the cursor goes back to the character it was on; the rewrite is part of
// the key's step to undo.
//
// Left as the editor shows them: lines while lines are marked (the rewrite
// would move the marks); lines under margins inside the window (word wrap
// breaks rows at the margin, a paste at the window's edges); a line holding a
// tab, whether it is saved as a tab now or not (a tab is saved as a tab where
// its blanks reach its stop, and typing before it moves them off the stop
// and, typed on, back: a layout would write them as the blanks they showed
// then); a line whose layout would hide a blank (line_keys::hidesBlank).
#include <algorithm>
#include <functional>

#include "app/terminal_session.h"
#include "keyboard/paste_keys.h"
#include "line_keys/go_to_line.h"
#include "line_keys/row_layout.h"
#include "line_keys/whole_line_keys.h"

namespace app {

namespace {

// Whether the line's rows hold a tab of the file's or a pasted one, whether
// it is saved as a tab or as the blanks it shows now.
bool holdsATab(const editor::Session& s, const origins::OriginShadow& shadow, line_keys::LineRows rows,
               const staging::StagedText& staged, std::string_view fileBytes) {
    const int firstText = s.textBase + s.lineWidth;
    for (int record = rows.first; record <= rows.last; record += s.lineWidth) {
        const origins::ImageRecord& r =
            shadow.lastImage()[static_cast<std::size_t>((record - firstText) / s.lineWidth)];
        for (const std::int32_t piece : r.pieces)
            if (piece >= 0 && static_cast<std::size_t>(piece) < staged.pieceCount() &&
                fileBytes[staged.piece(static_cast<std::size_t>(piece)).begin] == '\t')
                return true;
        for (const std::int32_t pasted : r.pasted)
            if (pasted >= 0 && shadow.pastedPieces()[static_cast<std::size_t>(pasted)].bytes == "\t") return true;
    }
    return false;
}

}  // namespace

// The line's bytes as a paste types them, when it is to be laid out anew.
std::optional<TerminalSession::PastedLines> TerminalSession::toLayOut(const std::string& bytes,
                                                                      const line_keys::ShownRows& shown,
                                                                      SectionIndex at, std::size_t width) const {
    std::optional<PastedLines> pasted = pastedForm({bytes}, at);
    if (!pasted || bytes.find('\t') != std::string::npos) return std::nullopt;
    const std::string& typed = pasted->typed.front();
    if (line_keys::hidesBlank(typed, width) || line_keys::laidOut(typed, shown, width)) return std::nullopt;
    return pasted;
}

launch::HostKey TerminalSession::layOutTurn(bool atLoop, SectionIndex at, terminal::Terminal& terminal) {
    if (!atLoop || !watch_.session()) return {};
    const editor::Session& s = *watch_.session();
    const bool marginsAtEdges = s.marginIndent == 0 && s.marginTail == 0;
    if (s.commandMode || s.tabsMode || s.blockStart != editor::noBlock || !marginsAtEdges) return {};
    const origins::OriginShadow& shadow = edit_->shadow();
    const int width = s.lineWidth, firstText = s.textBase + width;
    const auto rowWidth = static_cast<std::size_t>(width);
    const line_keys::LineRows cursorLine = line_keys::lineRowsOf(s.lineStart, s, shadow);
    const line_keys::RowCursor here{static_cast<std::size_t>((s.lineStart - cursorLine.first) / width),
                                    s.cursorPtr - s.lineStart};
    std::vector<line_keys::LineRows> lines;
    const std::size_t above = static_cast<std::size_t>((cursorLine.first - width - firstText) / width);
    if (cursorLine.first > firstText && shadow.lastImage()[above].kind == origins::RecordKind::line)
        lines.push_back(line_keys::lineRowsOf(cursorLine.first - width, s, shadow));
    lines.push_back(cursorLine);
    std::vector<line_keys::ShownRows> shown;
    for (const line_keys::LineRows& rows : lines) shown.push_back(line_keys::shownRows(s, rows));
    // An empty row under the cursor was just opened (a blank typed past a
    // row's end opens one): that blank is the line's once the row holds text.
    if (here.row > 0 && shown.back()[here.row].empty()) return {};
    if (std::none_of(shown.begin(), shown.end(),
                     [&](const auto& rows) { return line_keys::mayWantLayout(rows, rowWidth); }))
        return {};
    std::vector<bool> tabbed;
    for (const line_keys::LineRows& rows : lines)
        tabbed.push_back(holdsATab(s, shadow, rows, file_.staged(at), file_.original(at)));
    if (std::all_of(tabbed.begin(), tabbed.end(), std::identity{})) return {};
    const std::vector<std::string> bytes =
        linesAsTheyStand(at, line_keys::lineOfRecord(s, shadow, lines.front().first), lines.size());
    if (bytes.size() != lines.size()) return {};
    // The lines to rewrite: from the first to be laid out anew to the last.
    std::vector<std::optional<PastedLines>> pasted;
    std::size_t from = lines.size(), to = 0;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (tabbed[line]) {
            pasted.emplace_back();
            continue;
        }
        pasted.push_back(toLayOut(bytes[line], shown[line], at, rowWidth));
        if (pasted.back()) {
            from = std::min(from, line);
            to = line + 1;
        }
    }
    if (from >= to) return {};
    const std::size_t onCursor = lines.size() - 1;
    const std::optional<line_keys::RowCursor> cursor =
        to > onCursor ? line_keys::cursorOnceLaidOut(pasted[onCursor]->typed.front(), shown[onCursor], here, rowWidth)
                      : here;
    if (!cursor) return {};
    PastedLines rewritten;
    auto row = static_cast<int>(cursor->row);
    for (std::size_t line = from; line < to; ++line) {
        if (!pasted[line]) return {};  // a line between two to lay out that is not
        const PastedLines& one = *pasted[line];
        rewritten.text += one.text;
        rewritten.typed.push_back(one.typed.front());
        if (line < onCursor) row += keyboard::rowsTyped(one.typed.front(), rowWidth);
    }
    rewriteLines({lines[from].first, lines[to - 1].last}, rewritten, {.row = row, .col = cursor->col, .ownStep = false},
                 terminal);
    return {};
}

}  // namespace app
