#include "terminal/terminal_picture.h"

#include <algorithm>
#include <utility>

#include "pc/cp437.h"

#include "pc/text_bytes.h"
#include "staging/text_form.h"

namespace terminal {

namespace {

constexpr char keyReminder[] = "F1 help  F9 save, end  Ctrl-S save  F4 quit  Esc command row  Ctrl-G go to line";
constexpr std::uint8_t normal = 0x07, reversed = 0x70, bright = 0x0F;

// The cells a host text (UTF-8: a file name, a message) takes: a character
// each, a control as the PC shows it.
std::u32string cellsOf(std::string_view text) {
    std::u32string cells;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : std::min(staging::utf8Length(lead), text.size() - at);
        const char32_t c = staging::utf8Character(text.substr(at, length));
        cells += c < 0x20 || c == 0x7F ? pc::cp437Glyph(static_cast<std::uint8_t>(c)) : c;
        at += length;
    }
    return cells;
}

// Writes cells into the picture from (row, col), cut at its edges, and marks
// the row changed where a cell changes.
void putCells(Picture& picture, int row, int col, const std::u32string& cells, std::uint8_t attribute) {
    if (row < 0 || row >= picture.rows) return;
    for (std::size_t i = 0; i < cells.size() && col + static_cast<int>(i) < picture.cols; ++i) {
        if (col + static_cast<int>(i) < 0) continue;
        const Cell wanted{cells[i], attribute};
        Cell& cell = picture.cells[static_cast<std::size_t>(row * picture.cols + col) + i];
        if (cell == wanted) continue;
        cell = wanted;
        picture.changedRows[static_cast<std::size_t>(row)] = true;  // the picture is kept: only a change is drawn
    }
}

// Where the shown part of the emulated screen lands along one axis of the
// terminal: centred when the terminal has room, else the stretch of it that
// holds the cursor, moved only as far as the cursor leaves it (keeping the
// cursor off an edge that hides more, where the mark stands).
Stretch stretchAlong(int terminal, int shown, int cursor, int viewed) {
    if (shown <= terminal) return {(terminal - shown) / 2, 0, shown, shown};
    const int furthest = shown - terminal;
    if (cursor < viewed + 1) viewed = cursor - 1;
    if (cursor > viewed + terminal - 2) viewed = cursor - terminal + 2;
    return {0, std::clamp(viewed, 0, furthest), terminal, shown};
}

// The BIOS cursor shape as the terminal shows it: a start line with bit 5 set
// hides it, a tall one (the insert shape) is a block, a short one a line.
int cursorStyleOf(std::uint16_t shape) {
    const int start = (shape >> 8) & 0x3F, end = shape & 0x1F;
    return (start & 0x20) ? 0 : (end - start >= 3 ? 2 : 1);
}

}  // namespace

// The picture for the machine's screen now, kept from the last draw with only
// what may have changed taken again.
const Picture& TerminalPicture::take(pc::Pc& machine, bool atKeyLoop) {
    const Stretch rowsBefore = rowsShown_, colsBefore = colsShown_;
    followCursor(machine);
    if (picture_.rows != rows_ || picture_.cols != cols_ || rowsShown_ != rowsBefore || colsShown_ != colsBefore) {
        picture_ = Picture{rows_, cols_, std::vector<Cell>(static_cast<std::size_t>(rows_ * cols_))};
        wholeScreen_ = true;
    }
    picture_.changedRows.assign(static_cast<std::size_t>(rows_), wholeScreen_);
    composeScreen(machine, atKeyLoop);
    wholeScreen_ = false;
    return picture_;
}

void TerminalPicture::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    wholeScreen_ = true;
}

// Follows the cursor with the part of the emulated screen shown, where the
// terminal is too small for all of it. Short of rows, the editor's message row
// keeps the terminal's last, so that its questions and prompts are seen.
void TerminalPicture::followCursor(const pc::Pc& machine) {
    const int cursorRow = machine.video.cursorRow(), messageRow = status_.messageRow;
    messagePinned_ = status_.shownRows > rows_ && rows_ > 2 && messageRow < status_.shownRows;
    rowsShown_ = messagePinned_
                     ? stretchAlong(rows_ - 1, messageRow, std::min(cursorRow, messageRow - 1), rowsShown_.from)
                     : stretchAlong(rows_, status_.shownRows, cursorRow, rowsShown_.from);
    colsShown_ = stretchAlong(cols_, status_.shownCols, machine.video.cursorCol(), colsShown_.from);
}

// The terminal row that shows a row of the emulated screen (the nearest shown one for a row out of sight).
std::optional<std::pair<int, int>> TerminalPicture::screenCellAt(int terminalRow, int terminalCol) const {
    const auto along = [](const Stretch& shown, int cell) {
        return cell >= shown.at && cell < shown.at + shown.length;
    };
    if (!along(rowsShown_, terminalRow) || !along(colsShown_, terminalCol)) return std::nullopt;
    return std::pair{rowsShown_.from + terminalRow - rowsShown_.at, colsShown_.from + terminalCol - colsShown_.at};
}

int TerminalPicture::terminalRowOf(int screenRow) const {
    if (messagePinned_ && screenRow >= status_.messageRow) return rows_ - 1;
    return rowsShown_.at + std::clamp(screenRow - rowsShown_.from, 0, rowsShown_.length - 1);
}

// Arrows over the edges of the shown part beyond which the emulated screen goes on.
void TerminalPicture::markHiddenEdges(Picture& picture) const {
    constexpr char32_t up = U'↑', down = U'↓', right = U'→', left = U'←';
    auto mark = [&](int row, int col, char32_t arrow) {
        picture.cells[static_cast<std::size_t>(row * cols_ + col)] = {arrow, reversed};
    };
    const int top = rowsShown_.at, bottom = rowsShown_.at + rowsShown_.length - 1;
    if (colsShown_.hidesBefore() || colsShown_.hidesAfter()) {
        for (int row = 0; row < rows_; ++row) {
            if (colsShown_.hidesBefore()) mark(row, 0, left);
            if (colsShown_.hidesAfter()) mark(row, cols_ - 1, right);
        }
    }
    if (rowsShown_.hidesBefore() || rowsShown_.hidesAfter()) {
        for (int col = colsShown_.at; col < colsShown_.at + colsShown_.length; ++col) {
            if (rowsShown_.hidesBefore()) mark(top, col, up);
            if (rowsShown_.hidesAfter()) mark(bottom, col, down);
        }
    }
}

// The marked cells from the cursor, their colours swapped, within the row and the part shown.
void TerminalPicture::markCells(Picture& picture, const pc::Pc& machine) const {
    const int row = machine.video.cursorRow(), col = machine.video.cursorCol();
    if (marked_ == 0 || row < rowsShown_.from || row >= rowsShown_.from + rowsShown_.length) return;
    const int from = std::max(col, colsShown_.from);
    const int end = std::min({col + marked_, pc::screenCols, colsShown_.from + colsShown_.length});
    const int terminalRow = terminalRowOf(row);
    for (int at = from; at < end; ++at) {
        const auto attribute = static_cast<std::uint8_t>(machine.video.cellAt(row, at) >> 8);
        Cell& cell =
            picture.cells[static_cast<std::size_t>(terminalRow * cols_ + colsShown_.at + at - colsShown_.from)];
        cell.attribute = static_cast<std::uint8_t>((attribute & 0x0F) << 4 | (attribute >> 4 & 0x07));
        picture.changedRows[static_cast<std::size_t>(terminalRow)] = true;
    }
}

// The emulated screen in the middle (the rows written since the last draw,
// and the message row, which the host's message may cover), the file's name
// and state above it, the keys below it; in a terminal too small for it, the
// part that holds the cursor.
void TerminalPicture::composeScreen(pc::Pc& machine, bool atKeyLoop) {
    Picture& picture = picture_;
    const int top = rowsShown_.at, left = colsShown_.at;
    const int messageRow = status_.messageRow;
    const std::uint32_t messageBit = messageRow < status_.shownRows ? 1u << messageRow : 0;
    const staging::CharacterMap& characters = *status_.characters;
    // A code given another character shows it anew wherever it stood.
    const bool anew = wholeScreen_ || std::exchange(charactersSeen_, characters.version()) != characters.version();
    copyWrittenRows(machine, picture,
                    {top, left, rowsShown_.length, colsShown_.length, rowsShown_.from, colsShown_.from}, messageBit,
                    anew, characters);
    if (messagePinned_)
        copyWrittenRows(machine, picture, {rows_ - 1, left, 1, colsShown_.length, messageRow, colsShown_.from}, 0, true,
                        characters);
    showFileLine(picture, machine, atKeyLoop);
    for (int row = 0; !page_.empty() && row + 1 < rowsShown_.length; ++row) {
        std::u32string cells =
            row < static_cast<int>(page_.size()) ? cellsOf(page_[static_cast<std::size_t>(row)]) : U"";
        cells.resize(static_cast<std::size_t>(colsShown_.length), ' ');
        putCells(picture, top + row, left, cells, normal);
    }
    markHiddenEdges(picture);
    markContinuedRows(picture, machine);
    markCells(picture, machine);
    std::string title = " " + status_.fileName;
    if (!status_.section.empty()) title += "  " + status_.section;
    if (!status_.readAs.empty()) title += "  [" + status_.readAs + "]";
    if (status_.changed) title += "  [changed]";
    if (!status_.saved.empty()) title += "  [" + status_.saved + "]";
    if (status_.readOnly) title += "  [read-only: F9 keeps the text in " + status_.readOnlyRescue + "]";
    if (!status_.earlierRescue.empty()) title += "  [earlier text in " + status_.earlierRescue + "]";
    if (!status_.journalTrouble.empty()) title += "  [no journal kept]";
    std::u32string titleCells = cellsOf(title);
    titleCells.resize(static_cast<std::size_t>(colsShown_.length), ' ');
    putCells(picture, top - 1, left, titleCells, reversed);
    if (!messagePinned_) putCells(picture, top + rowsShown_.length, left, cellsOf(keyReminder), normal);
    picture.cursorRow = terminalRowOf(machine.video.cursorRow());
    picture.cursorCol = left + std::clamp(machine.video.cursorCol() - colsShown_.from, 0, colsShown_.length - 1);
    const std::string message = message_.empty() && atKeyLoop ? standInNote(picture) : message_;
    if (!message.empty() && status_.editor) {
        // Over the whole of the editor's message row, so that none of its own text shows after the host's.
        std::u32string cells = cellsOf(message);
        cells.resize(std::max(cells.size(),
                              static_cast<std::size_t>(status_.editor->windowRight - status_.editor->windowLeft + 1)),
                     ' ');
        putCells(picture, terminalRowOf(status_.messageRow), left + status_.editor->windowLeft - colsShown_.from, cells,
                 bright);
    }
    picture.cursorStyle = cursorStyleOf(machine.video.cursorShape());
}

// What the stand-in under the cursor stands for (a character that takes other
// than one column: a wide one, one that joins the one before it), so that
// the user knows what a key there changes; empty elsewhere.
std::string TerminalPicture::standInNote(const Picture& picture) const {
    const char32_t c = picture.cells[static_cast<std::size_t>(picture.cursorRow * cols_ + picture.cursorCol)].character;
    if (c < 0x80 || staging::terminalColumns(c) == 1) return {};
    return pc::utf8(standIn) + " is " + staging::messageForm(c) +
           (staging::terminalColumns(c) == 2 ? ", a wide character" : "");
}

// The status row counts the file's lines, as +LINE, compilers and git do,
// where the editor counts its rows in the text it holds: the file line is
// shown over the editor's number, its field growing left (the mode letters
// with it) for a number of more than four digits. Not in TABS mode, where the
// row shows the column alone, nor in a question, a prompt or help.
void TerminalPicture::showFileLine(Picture& picture, const pc::Pc& machine, bool atKeyLoop) const {
    if (!status_.editor || status_.editor->fileLine <= 0 || status_.editor->tabsMode || !atKeyLoop) return;
    const keyboard::EditorView& view = *status_.editor;
    constexpr int letters = 4, leastDigits = 4, mostDigits = 7;
    const int right = view.windowRight - 3, row = view.commandRow;
    const int from = std::max(view.windowLeft, right - (letters + 1 + mostDigits) + 1);
    const bool shown = row >= rowsShown_.from && row < rowsShown_.from + rowsShown_.length;
    if (!shown || right - from + 1 < letters + 1 + leastDigits) return;
    // The cells as the editor wrote them, then the letters and the file line over them.
    std::vector<std::uint16_t> cells;
    for (int col = from; col <= right; ++col) cells.push_back(machine.video.cellAt(row, col));
    const std::string number = std::to_string(view.fileLine);
    const std::size_t digits = std::max<std::size_t>(number.size(), leastDigits);
    if (digits + 1 + letters > cells.size()) return;
    const std::vector<std::uint16_t> modes(cells.end() - leastDigits - 1 - letters, cells.end() - leastDigits - 1);
    const std::uint16_t attribute = cells.back() & 0xFF00, blankCell = attribute | ' ';
    std::fill(cells.end() - static_cast<std::ptrdiff_t>(digits), cells.end(), blankCell);
    for (std::size_t i = 0; i < number.size(); ++i) {
        const auto digit = static_cast<std::uint8_t>(number[i]);
        cells[cells.size() - number.size() + i] = static_cast<std::uint16_t>(attribute | digit);
    }
    cells[cells.size() - digits - 1] = blankCell;
    std::copy(modes.begin(), modes.end(), cells.end() - static_cast<std::ptrdiff_t>(digits + 1 + letters));
    const int terminalRow = terminalRowOf(row);
    for (int col = from; col <= right; ++col) {
        const int at = col - colsShown_.from;
        if (at < 0 || at >= colsShown_.length) continue;
        const std::uint16_t word = cells[static_cast<std::size_t>(col - from)];
        const Cell wanted{status_.characters->characterOf(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
        Cell& cell = picture.cells[static_cast<std::size_t>(terminalRow * cols_ + colsShown_.at + at)];
        if (cell == wanted) continue;
        cell = wanted;
        if (!picture.changedRows.empty()) picture.changedRows[static_cast<std::size_t>(terminalRow)] = true;
    }
}

// A text row whose line goes on in the next row shows an arrow just right of
// the window's text, so that rows of one line can be told apart from lines:
// in the border cell, or without a border in the host's cell beside the
// window, or in the terminal's column after the shown screen.
void TerminalPicture::markContinuedRows(Picture& picture, const pc::Pc& machine) const {
    constexpr char32_t arrowDown = U'↓';
    if (!status_.editor || !status_.rowGoesOn) return;
    const int besideCol = status_.editor->windowRight + 1, col = besideCol - colsShown_.from;
    if (col < 0 || colsShown_.at + col >= cols_) return;
    const bool onScreen = col < colsShown_.length;
    for (int row = rowsShown_.from; row < rowsShown_.from + rowsShown_.length; ++row) {
        const char32_t shown =
            onScreen ? status_.characters->characterOf(machine.video.cellAt(row, besideCol) & 0xFF) : U' ';
        const char32_t wanted = status_.rowGoesOn(row) ? arrowDown : shown;
        const int terminalRow = terminalRowOf(row);
        Cell& cell = picture.cells[static_cast<std::size_t>(terminalRow * cols_ + colsShown_.at + col)];
        if (cell.character == wanted) continue;
        cell.character = wanted;
        picture.changedRows[static_cast<std::size_t>(terminalRow)] = true;
    }
}

}  // namespace terminal
