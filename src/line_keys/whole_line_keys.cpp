#include "line_keys/whole_line_keys.h"

#include <algorithm>

#include "console/key_words.h"
#include "key_loop/key_loop.h"
#include "line_keys/go_to_line.h"
#include "pc/text_bytes.h"

namespace line_keys {

namespace {

namespace k = console::keys;

// The keys that add or bring lines below the cursor's line (Enter only where
// it adds one, a block key only where there is a block), and End, which goes
// to the end of the line.
bool addsBelow(std::uint16_t key, const editor::Session& s) {
    static constexpr std::uint16_t keys[] = {k::f2, k::alt('i'), k::alt('p'), k::end};
    if (key == k::alt('c') || key == k::alt('m')) return s.blockEnd != editor::noBlock;
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys) || (key == k::enter && s.enterMode);
}

// Alt-L marks whole lines: the cursor's line, or from the line already
// marked to the cursor's, each from its first row to its last; the cursor
// goes back to its row. A block of several lines is left to the editor.
std::vector<std::uint16_t> markWholeLines(const editor::Session& s, const origins::OriginShadow& shadow) {
    const LineRows here = lineRowsOf(s.lineStart, s, shadow);
    LineRows wanted = here;
    const bool marked = s.blockEnd != editor::noBlock;
    if (marked) {
        const LineRows block = lineRowsOf(s.blockStart, s, shadow);
        if (block != LineRows{s.blockStart, s.blockEnd}) return {k::alt('l')};
        wanted = {std::min(block.first, here.first), std::max(block.last, here.last)};
    }
    std::vector<std::uint16_t> keys;
    if (marked) keys.push_back(k::alt('u'));
    moveBetween(s.lineStart, wanted.first, s, keys);
    keys.push_back(k::alt('l'));
    moveBetween(wanted.first, wanted.last, s, keys);
    if (wanted.last != wanted.first) keys.push_back(k::alt('l'));
    moveBetween(wanted.last, s.lineStart, s, keys);
    return keys;
}

// Whether the line has text at or after the cursor.
bool textFromCursor(const editor::Session& s, const LineRows& rows) {
    for (int at = s.cursorPtr; at < rows.last + s.lineWidth; ++at)
        if (s.at(at) != ' ') return true;
    return false;
}

// Whether F7 splits the cursor's line: there is room for a row, and it is no
// page mark. The keys after it are given whatever it did, so a refused F7
// must never be given with them.
bool splitTaken(const editor::Session& s) {
    return s.textLimit > s.textEnd && s.textLimit - s.textEnd >= s.lineWidth &&
           s.at(s.lineStart) != pc::bytes::formFeed;
}

// F7 splits the cursor's row there, the rest keeping its columns on a new row
// below; Del takes the columns up to them, which the left margin then begins.
std::vector<std::uint16_t> splitLine(const editor::Session& s) {
    std::vector<std::uint16_t> keys{k::f7, k::down, k::home};
    keys.insert(keys.end(), static_cast<std::size_t>(s.cursorPtr - s.lineStart - s.marginIndent), k::del);
    return keys;
}

// Whether the row's right-margin column holds a character.
bool fullRow(int record, const editor::Session& s) { return s.at(record + s.lineWidth - 1 - s.marginTail) != ' '; }

// A character (no key's scan code) that the editor types only in graphic mode:
// one beyond ASCII typed in a UTF-8 terminal. Control characters without a
// scan code (Ctrl-/, Ctrl-]) are commands the editor has none for, which it
// ignores outside graphic mode: never typed into the text for them.
bool onlyTypedInGraphicMode(std::uint16_t key) { return key >> 8 == 0 && (key & 0xFF) > 0x7F; }

// Typing in insert mode on a row that is full: without word wrap the editor
// refuses it ("Line already full"), so word wrap is on for that one key, and
// the row's last word goes on in a new row of the same line.
bool typedIntoAFullRow(const editor::Session& s, const origins::OriginShadow& shadow) {
    return !s.commandMode && !s.tabsMode && shadow.followed() && s.insertMode && !s.wrapMode && fullRow(s.lineStart, s);
}

// A typed character: between two Alt-G where the editor types it only in
// graphic mode and that is off, so that the mode stays as it was; with word
// wrap on for it where a full row would refuse it.
std::vector<std::uint16_t> typedKeys(std::uint16_t key, const editor::Session& s, const origins::OriginShadow& shadow) {
    std::vector<std::uint16_t> keys{key};
    if (onlyTypedInGraphicMode(key) && !s.graphicMode) keys = {k::alt('g'), key, k::alt('g')};
    if (typedIntoAFullRow(s, shadow)) {
        keys.insert(keys.begin(), k::alt('w'));
        keys.push_back(k::alt('w'));
    }
    return keys;
}

}  // namespace

void moveBetween(int from, int to, const editor::Session& s, std::vector<std::uint16_t>& keys) {
    keys.insert(keys.end(), static_cast<std::size_t>(std::abs(to - from) / s.lineWidth), to < from ? k::up : k::down);
}

LineRows lineRowsOf(int record, const editor::Session& s, const origins::OriginShadow& shadow) {
    LineRows rows{record, record};
    while (lineGoesOnInText(s, shadow, rows.first - s.lineWidth)) rows.first -= s.lineWidth;
    while (lineGoesOnInText(s, shadow, rows.last)) rows.last += s.lineWidth;
    return rows;
}

std::vector<std::uint16_t> wholeLineKeys(std::uint16_t key, const editor::Session& s,
                                         const origins::OriginShadow& shadow, bool enterSplits) {
    if (key_loop::stepKindOf(key) == key_loop::StepKind::typing) return typedKeys(key, s, shadow);
    if (s.commandMode || s.tabsMode || !shadow.followed()) return {key};
    if (key == k::alt('l')) return markWholeLines(s, shadow);
    if (key == k::enter && s.enterMode && enterSplits && s.cursorPtr - s.lineStart >= s.marginIndent && splitTaken(s) &&
        textFromCursor(s, lineRowsOf(s.lineStart, s, shadow)))
        return splitLine(s);
    const bool below = addsBelow(key, s), fromFirstRow = key == k::alt('a') || key == k::f5;
    if (!below && !fromFirstRow) return {key};
    const LineRows rows = lineRowsOf(s.lineStart, s, shadow);
    std::vector<std::uint16_t> keys;
    moveBetween(s.lineStart, below ? rows.last : rows.first, s, keys);
    // F5 on the first row takes the next row up to it, once for each row.
    const int times = key == k::f5 ? (rows.last - rows.first) / s.lineWidth + 1 : 1;
    keys.insert(keys.end(), static_cast<std::size_t>(times), key);
    // End on a row full to its right margin stops on the last character; with
    // word wrap, Right goes on past it, where typing appends.
    if (key == k::end && s.wrapMode && fullRow(rows.last, s)) keys.push_back(k::right);
    return keys;
}

}  // namespace line_keys
