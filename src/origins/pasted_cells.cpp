#include "origins/pasted_cells.h"

#include <utility>

namespace origins {

namespace {

using Cells = std::vector<PastedCell>;
using Span = std::pair<int, int>;  // the bytes [first, end) of one record

// Matches a pasted line to the bytes of its records, in order: a blank the
// records have where the line has none is layout (a row filled after a word
// word wrap carried on); a blank the line has where the records have none is
// one word wrap took. False when anything else differs.
bool matchLine(const editor::Session& s, const std::string& line, const std::vector<std::uint32_t>& pieceOf,
               const std::vector<Span>& spans, Cells& cells) {
    std::size_t p = 0;
    for (const auto& [first, end] : spans)
        for (int at = first; at < end; ++at) {
            const auto c = static_cast<char>(s.at(at));
            if (p < line.size() && line[p] != c) {
                if (c == ' ') continue;
                while (p < line.size() && line[p] == ' ') ++p;
            }
            if (p < line.size() && line[p] == c)
                cells.push_back({static_cast<std::uint16_t>(at), pieceOf[p++]});
            else if (c != ' ')
                return false;
        }
    return line.find_first_not_of(' ', p) == std::string::npos;
}

// The first `lines` pasted lines went in before the cursor's line: the
// records above it, the last of them last, each line's ending with a line end.
bool matchLines(const editor::Session& s, const staging::StagedPaste& paste, std::size_t lines,
                const std::function<bool(std::uint16_t)>& lineGoesOn, Cells& cells) {
    const int width = s.lineWidth, firstRecord = s.textBase + width;
    int next = s.lineStart;
    std::vector<std::vector<Span>> spans(lines);
    for (std::size_t line = lines; line-- > 0;) {
        int first = next - width;
        if (first < firstRecord || lineGoesOn(static_cast<std::uint16_t>(first))) return false;
        while (first - width >= firstRecord && lineGoesOn(static_cast<std::uint16_t>(first - width))) first -= width;
        for (int record = first; record < next; record += width) spans[line].emplace_back(record, record + width);
        next = first;
    }
    for (std::size_t line = 0; line < lines; ++line)
        if (!matchLine(s, paste.lines[line], paste.pieceOf[line], spans[line], cells)) return false;
    return true;
}

// Pasted line `line` went into the cursor's line just before the cursor,
// from column `column` of its row or of a row above of the same line (where
// word wrap opened rows as it was typed): the nearest that shows it.
bool matchBeforeCursor(const editor::Session& s, editor::Cursor cursor, const staging::StagedPaste& paste,
                       std::size_t line, int column, const std::function<bool(std::uint16_t)>& lineGoesOn,
                       Cells& cells) {
    const int width = s.lineWidth, end = s.lineStart + cursor.col - s.windowLeft;
    std::vector<Span> spans{{s.lineStart, end}};
    for (int row = s.lineStart;;) {
        Cells found;
        spans.front().first = row + column;
        if (spans.front().first <= spans.front().second &&
            matchLine(s, paste.lines[line], paste.pieceOf[line], spans, found)) {
            cells.insert(cells.end(), found.begin(), found.end());
            return true;
        }
        row -= width;
        if (row <= s.textBase || !lineGoesOn(static_cast<std::uint16_t>(row))) return false;
        spans.front().first = row + column;
        spans.insert(spans.begin(), Span{row, row + width});
    }
}

}  // namespace

std::vector<PastedCell> pastedCells(const editor::Session& s, editor::Cursor cursor, const staging::StagedPaste& paste,
                                    PastedInto into, const std::function<bool(std::uint16_t record)>& lineGoesOn) {
    Cells cells;
    bool matched = false;
    const std::size_t lines = paste.lines.size();
    if (paste.hasLineEnd && into.joinsLine)
        matched = matchLines(s, paste, lines - 1, lineGoesOn, cells) &&
                  matchBeforeCursor(s, cursor, paste, lines - 1, 0, lineGoesOn, cells);
    else if (paste.hasLineEnd)
        matched = matchLines(s, paste, lines, lineGoesOn, cells);
    else if (!s.commandMode)  // typed into the cursor's line, the cursor just after it (not the command row's)
        matched = matchBeforeCursor(s, cursor, paste, 0, into.column, lineGoesOn, cells);
    if (!matched) cells.clear();
    return cells;
}

}  // namespace origins
