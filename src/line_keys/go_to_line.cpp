#include "line_keys/go_to_line.h"

#include <algorithm>

#include "console/key_words.h"

namespace line_keys {

namespace {

namespace k = console::keys;

// Calls starts(index) for each text record (after START, before END) that
// begins a file line, index counting the records from the first; stops when it
// returns false.
template <class Starts>
void eachLineStart(const editor::Session& s, const origins::OriginShadow& shadow, Starts starts) {
    const int first = s.textBase + s.lineWidth, endRecord = s.textEnd - s.lineLast;
    for (int r = first, index = 0; r < endRecord; r += s.lineWidth, ++index)
        if (!lineGoesOnInText(s, shadow, r - s.lineWidth) && !starts(index)) return;
}

}  // namespace

bool lineGoesOnInText(const editor::Session& s, const origins::OriginShadow& shadow, int record) {
    const int first = s.textBase + s.lineWidth, endRecord = s.textEnd - s.lineLast;
    return record >= first && record + s.lineWidth < endRecord && shadow.lineGoesOn(static_cast<std::uint16_t>(record));
}

std::size_t linesHeld(const editor::Session& s, const origins::OriginShadow& shadow) {
    std::size_t lines = 0;
    eachLineStart(s, shadow, [&](int) { return ++lines, true; });
    return lines;
}

std::size_t lineOfRecord(const editor::Session& s, const origins::OriginShadow& shadow, int record) {
    const int index = (record - s.textBase - s.lineWidth) / s.lineWidth;
    std::size_t line = 0;
    eachLineStart(s, shadow, [&](int start) { return start <= index && ++line; });
    return std::max<std::size_t>(line, 1);
}

namespace {

// The rows above the first row of the line, or of the last line short of it.
int rowsBefore(const editor::Session& s, const origins::OriginShadow& shadow, std::size_t line) {
    std::size_t seen = 0;
    int rows = 0;
    eachLineStart(s, shadow, [&](int index) {
        rows = index;
        return ++seen < line;
    });
    return rows;
}

int textRowCount(const editor::Session& s) { return (s.textEnd - s.lineLast - s.textBase - s.lineWidth) / s.lineWidth; }

// The rows a line brought onto the screen from off it gets below it: it
// stands a third of the way down the window, with what follows it below.
int rowsToShowBelow(const editor::Session& s, int row) {
    return std::max(0, std::min(s.textRows - 1 - s.textRows / 3, textRowCount(s) - 1 - row));
}

// Down `rows` and Up back: the editor scrolls a row at a time as the cursor
// goes past the window's last row, so the rows after the cursor's come into view.
void downAndBack(std::vector<std::uint16_t>& keys, int rows) {
    keys.insert(keys.end(), static_cast<std::size_t>(rows), k::down);
    keys.insert(keys.end(), static_cast<std::size_t>(rows), k::up);
}

// To the text's row `row` (0 its first): Ctrl-Home (which also leaves the
// command row for the text) to the window's top row, then Down, where the
// row is on the screen, which stays as it is. Else Ctrl-PgUp to the text's
// first line first (Ctrl-Home only goes to the window's top row), then Down
// to the row, past it and back, so that it stands where rowsToShowBelow says.
std::vector<std::uint16_t> movesToRow(const editor::Session& s, int row) {
    const int first = s.textBase + s.lineWidth, record = first + row * s.lineWidth;
    const int topRow = std::max<int>(s.screenTop, first);  // where Ctrl-Home goes: START is not the text's
    std::vector<std::uint16_t> keys{k::ctrlHome};
    if (record >= topRow && record < s.screenTop + s.textRows * s.lineWidth) {
        keys.insert(keys.end(), static_cast<std::size_t>((record - topRow) / s.lineWidth), k::down);
        return keys;
    }
    keys.push_back(k::ctrlPgUp);
    keys.insert(keys.end(), static_cast<std::size_t>(row), k::down);
    downAndBack(keys, rowsToShowBelow(s, row));
    return keys;
}

}  // namespace

std::vector<std::uint16_t> movesToFileLine(const editor::Session& s, const origins::OriginShadow& shadow,
                                           std::size_t line) {
    return movesToRow(s, rowsBefore(s, shadow, line));
}

std::vector<std::uint16_t> movesToEndOfLine(const editor::Session& s, const origins::OriginShadow& shadow,
                                            std::size_t line) {
    const int lastRow = line < linesHeld(s, shadow) ? rowsBefore(s, shadow, line + 1) - 1 : textRowCount(s) - 1;
    std::vector<std::uint16_t> keys = movesToRow(s, std::max(lastRow, 0));
    keys.push_back(k::end);
    return keys;
}

std::vector<std::uint16_t> movesToShowBelow(const editor::Session& s) {
    const int screenRow = (s.lineStart - s.screenTop) / s.lineWidth;
    if (s.commandMode || s.tabsMode || screenRow != s.textRows - 1) return {};
    std::vector<std::uint16_t> keys;
    downAndBack(keys, rowsToShowBelow(s, (s.lineStart - s.textBase) / s.lineWidth - 1));
    return keys;
}

std::string LineQuestion::ask(std::size_t lines) {
    asking_ = true;
    lines_ = lines;
    digits_.clear();
    return question();
}

LineQuestion::Answer LineQuestion::take(std::uint16_t key, std::string& shown) {
    const char c = static_cast<char>(key & 0xFF);
    const bool digit = c >= '0' && c <= '9';
    if (digit || key == k::backspace) {
        if (digit && digits_.size() < 9) digits_ += c;
        if (!digit && !digits_.empty()) digits_.pop_back();
        shown = question();
        return {true, std::nullopt};
    }
    asking_ = false;
    shown.clear();
    if (key != k::enter || digits_.empty()) return {key == k::enter || key == k::esc, std::nullopt};
    return {true, std::clamp<std::size_t>(std::stoul(digits_), 1, lines_)};
}

}  // namespace line_keys
