#include "keyboard/paste_keys.h"

#include "console/key_words.h"
#include "launch/key_script.h"

namespace keyboard {

namespace {

constexpr std::uint16_t upKey = console::keys::up;
constexpr std::uint16_t insKey = console::keys::ins, homeKey = console::keys::home, tabKey = console::keys::tab,
                        downKey = console::keys::down, enterKey = console::keys::enter;
constexpr std::uint16_t tabsKey = console::keys::f8;
constexpr std::uint16_t graphicKey = console::keys::alt('g'), wrapKey = console::keys::alt('w'),
                        lineAboveKey = console::keys::alt('a');

void type(std::vector<std::uint16_t>& keys, const std::string& text) {
    for (const char c : text) keys.push_back(launch::typedKey(static_cast<std::uint8_t>(c)));
}

// The toggle keys that bring modes to what the paste needs; pressed again
// afterwards, the same keys put them back.
struct Toggles {
    std::vector<std::uint16_t> keys;
    void need(std::uint8_t mode, bool on, std::uint16_t toggle) {
        if ((mode != 0) != on) keys.push_back(toggle);
    }
    void press(std::vector<std::uint16_t>& into) const { into.insert(into.end(), keys.begin(), keys.end()); }
};

// In TABS mode: the ruler row typed over with `ruler`, then applied.
void applyRuler(std::vector<std::uint16_t>& keys, const std::string& ruler) {
    keys.push_back(tabsKey);
    type(keys, ruler);
    keys.push_back(enterKey);
}

// Pasted lines go in above the cursor's line, each typed from the window's
// left edge; the margins are moved there for the while through the ruler.
PastePlan linesAbove(const EditorView& s, const std::vector<std::string>& lines) {
    int rows = 0;
    for (const std::string& line : lines) rows += rowsTyped(line, static_cast<std::size_t>(s.lineWidth));
    if (static_cast<long>(rows) * s.lineWidth > s.roomForLines)
        return {{},
                "The paste does not fit: " + std::to_string(rows) + " lines, room for " +
                    std::to_string(s.roomForLines / s.lineWidth)};
    PastePlan plan;
    std::vector<std::uint16_t>& keys = plan.keys;
    const std::string& ruler = s.ruler;
    const bool moveMargins = s.leftMargin != s.windowLeft;
    // Overwrite mode for the ruler and the lines; word wrap, so that a line
    // longer than a row goes on in rows of the same line; every character typed.
    Toggles overwrite, literal;
    overwrite.need(s.insertMode, false, insKey);
    literal.need(s.wrapMode, true, wrapKey);
    literal.need(s.graphicMode, true, graphicKey);
    overwrite.press(keys);
    // The margins at the window's edges, with a tab stop where the left margin was.
    std::string edges(s.lineWidth, ' ');
    edges.front() = 'L';
    edges[s.leftMargin - s.windowLeft] = 'T';
    edges.back() = 'R';
    if (moveMargins) applyRuler(keys, edges);
    literal.press(keys);
    keys.insert(keys.end(), static_cast<std::size_t>(s.rowsAboveInLine), upKey);  // before the line, not inside it
    for (const std::string& line : lines) {
        keys.insert(keys.end(), {lineAboveKey, homeKey});
        type(keys, line);
        keys.push_back(downKey);
    }
    literal.press(keys);
    // The cursor ends on the line it was on, now below the pasted ones, at its left margin.
    if (moveMargins) {  // back to the left margin first, where the ruler puts the cursor anyway, without a word
        keys.insert(keys.end(), {homeKey, tabKey});
        applyRuler(keys, ruler);
    } else {
        keys.push_back(homeKey);
    }
    overwrite.press(keys);
    return plan;
}

// The longest run of characters without a blank.
std::size_t longestWord(const std::string& text) {
    std::size_t longest = 0, word = 0;
    for (const char c : text) {
        word = c == ' ' ? 0 : word + 1;
        longest = std::max(longest, word);
    }
    return longest;
}

// Text without a line end, inserted at the cursor: on its row where there is
// room for it, else typed with word wrap, which opens rows of the same line as
// it goes. A word wider than a row (a long address) is typed over the blanks
// after the line's text, where word wrap breaks it at the row's edge; inside a
// line the text and the row's own words must be narrower than a row, which
// word wrap carries whole, else the paste is refused.
PastePlan insertedAtCursor(const EditorView& s, const std::string& text) {
    const auto blankAt = [&s](int col) { return s.cursorLine[static_cast<std::size_t>(col - s.windowLeft)] == ' '; };
    int room = 0;
    for (int col = s.rightMargin; col > s.cursorCol && blankAt(col); --col) ++room;
    for (int col = s.rightMargin + 1; col <= s.windowRight; ++col)
        if (!blankAt(col)) room = 0;
    bool atLineEnd = s.rowsBelowInLine == 0;
    for (int col = s.cursorCol; col <= s.windowRight && atLineEnd; ++col) atLineEnd = blankAt(col);
    const auto width = static_cast<std::size_t>(s.rightMargin - s.leftMargin + 1);
    const bool fitsRow = static_cast<int>(text.size()) <= room;
    const bool wordsFitRows = longestWord(text) < width && longestWord(s.cursorLine) < width;
    if (!fitsRow && !atLineEnd && !wordsFitRows)
        return {{},
                "The paste does not fit on the line: " + std::to_string(text.size()) + " characters, room for " +
                    std::to_string(room) + " (paste after its text, or on a line of its own)"};
    if (!fitsRow && rowsTyped(text, width) * s.lineWidth > s.roomForLines)
        return {{},
                "The paste does not fit: " + std::to_string(rowsTyped(text, width)) + " rows, room for " +
                    std::to_string(s.roomForLines / s.lineWidth)};
    PastePlan plan;
    Toggles inserting;
    inserting.need(s.insertMode, fitsRow || wordsFitRows, insKey);
    inserting.need(s.graphicMode, true, graphicKey);
    if (!fitsRow) inserting.need(s.wrapMode, true, wrapKey);
    inserting.press(plan.keys);
    type(plan.keys, text);
    inserting.press(plan.keys);
    return plan;
}

// The lines but the last go in above the cursor's line, and the last, which
// has no line end, at the cursor, which stands at that line's start.
PastePlan joiningLine(const EditorView& s, const std::vector<std::string>& lines) {
    PastePlan plan = linesAbove(s, {lines.begin(), lines.end() - 1});
    if (!plan.refusal.empty()) return plan;
    const PastePlan last = insertedAtCursor(s, lines.back());
    if (!last.refusal.empty()) return last;
    plan.keys.insert(plan.keys.end(), last.keys.begin(), last.keys.end());
    plan.joinsLine = true;
    return plan;
}

}  // namespace

PastePlan pasteKeys(const EditorView& s, const staging::StagedPaste& pasted) {
    if (!pasted.hasLineEnd) return insertedAtCursor(s, pasted.lines.front());
    if (s.commandMode || s.tabsMode) return {{}, "A paste of several lines goes into the text: press Esc first"};
    const bool atLineStart = s.rowsAboveInLine == 0 && s.cursorCol == s.windowLeft && s.leftMargin == s.windowLeft;
    if (!pasted.endsWithLineEnd && atLineStart) return joiningLine(s, pasted.lines);
    return linesAbove(s, pasted.lines);
}

std::vector<std::size_t> rowStartsTyped(const std::string& line, std::size_t width) {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = 0; at < line.size(); ++at) {
        const std::size_t start = starts.back();
        if (at - start < width) continue;
        const std::size_t blank = line.find_last_of(' ', at - 1);
        if (line[at] == ' ')
            starts.push_back(at + 1);
        else
            starts.push_back(blank != std::string::npos && blank >= start ? blank + 1 : at);
    }
    return starts;
}

}  // namespace keyboard
