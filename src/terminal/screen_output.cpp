#include "terminal/screen_output.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace terminal {

namespace {

constexpr int maxRewrittenGap = 3;  // unchanged cells rewritten rather than skipped with a cursor move
constexpr int minRepeat = 5;        // identical cells sent as one and a repeat
constexpr int maxShift = 3;         // characters inserted or deleted in a row in one frame

// PC colour numbers (blue 1, red 4, ...) as ANSI colours (red 1, blue 4, ...).
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A control sequence with one number, which is left out when it is 1. The
// sequences are built by appending, out of reach of a false -Wrestrict warning.
std::string csi(int n, char final) {
    std::string out = "\x1b[";
    if (n != 1) out += std::to_string(n);
    out += final;
    return out;
}

// How a PC attribute looks in the terminal. Light grey on black, the PC's
// usual colours, is the terminal's own default, and black on light grey its
// reverse: both cost no colour codes.
struct Look {
    int foreground = -1, background = -1;  // ANSI colour numbers, -1 the terminal's default
    bool bold = false, underline = false, blink = false, reverse = false;
};

Look lookOf(std::uint8_t attribute, int colours) {
    const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
    Look look;
    look.blink = look.underline = (attribute & 0x80) != 0;  // blink, and visibly so where it is not shown
    if (colours < 8) {
        look.reverse = bg > (fg & 7);
        look.bold = (fg & 8) != 0;
    } else if ((fg & 7) == 7 && bg == 0) {
        look.bold = (fg & 8) != 0;
    } else if (fg == 0 && bg == 7) {
        look.reverse = true;
    } else {
        look.foreground = ansiColour[fg & 7] + (colours >= 16 ? (fg & 8) : 0);
        look.bold = colours < 16 && (fg & 8);
        look.background = ansiColour[bg];
    }
    return look;
}

// The SGR parameters that add what `to` has and `from` lacks.
void addParameters(const Look& from, const Look& to, std::vector<int>& params) {
    if (to.bold && !from.bold) params.push_back(1);
    if (to.underline && !from.underline) params.push_back(4);
    if (to.blink && !from.blink) params.push_back(5);
    if (to.reverse && !from.reverse) params.push_back(7);
    if (to.foreground != from.foreground && to.foreground >= 0)
        params.push_back(to.foreground < 8 ? 30 + to.foreground : 90 + to.foreground - 8);
    if (to.background != from.background && to.background >= 0) params.push_back(40 + to.background);
}

// The shortest SGR sequence from one look to another: a reset is needed when
// anything is to be taken away.
std::string sgr(const Look& from, const Look& to) {
    const bool takesAway = (from.bold && !to.bold) || (from.underline && !to.underline) || (from.blink && !to.blink) ||
                           (from.reverse && !to.reverse) || (from.foreground >= 0 && to.foreground < 0) ||
                           (from.background >= 0 && to.background < 0);
    std::vector<int> params;
    if (takesAway) params.push_back(0);
    addParameters(takesAway ? Look{} : from, to, params);
    if (params.empty()) return {};
    if (params == std::vector<int>{0}) return "\x1b[m";
    std::string out = "\x1b[";
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i > 0) out += ';';
        out += std::to_string(params[i]);
    }
    out += 'm';
    return out;
}

}  // namespace

ScreenOutput::ScreenOutput(const TerminalAbilities& abilities, const TerminalGlyphs& glyphs)
    : abilities_(abilities), glyphs_(glyphs) {}

void ScreenOutput::cleared(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    shown_.assign(static_cast<std::size_t>(rows * cols), Cell{});
    pen_ = Pen{};
    fresh_ = true;
}

void ScreenOutput::setAttribute(Pen& pen, std::uint8_t attribute, std::string& out) const {
    if (pen.attribute == attribute) return;
    out += sgr(lookOf(pen.attribute, abilities_.colours), lookOf(attribute, abilities_.colours));
    pen.attribute = attribute;
}

// Writes one cell where the pen stands; the pen moves on (into the unknown
// after the last column, where terminals differ).
void ScreenOutput::put(Pen& pen, const Cell& cell, std::string& out) const {
    if (pen.attribute != cell.attribute) setAttribute(pen, cell.attribute, out);
    const Glyph& glyph = glyphs_.of(cell.character);
    if (glyph.lineDrawing != pen.lineDrawing) {
        out += glyph.lineDrawing ? abilities_.lineDrawingOn : abilities_.lineDrawingOff;
        pen.lineDrawing = glyph.lineDrawing;
    }
    if (glyph.bytes.size() == 1)
        out.push_back(glyph.bytes.front());  // most cells: cheaper than appending a string
    else
        out += glyph.bytes;
    if (++pen.col == cols_) pen.row = pen.col = -1;
}

// Moves the pen the cheapest way: over unchanged cells by writing them again,
// by a relative move, or by an absolute one. rowShown is what the target row shows.
void ScreenOutput::moveTo(Pen& pen, int row, int col, const Cell* rowShown, std::string& out) const {
    if (pen.row == row && pen.col == col) return;
    std::string best = "\x1b[";
    best += std::to_string(row + 1);
    if (col > 0) {
        best += ';';
        best += std::to_string(col + 1);
    }
    best += 'H';
    auto consider = [&](const std::string& candidate) {
        if (candidate.size() < best.size()) best = candidate;
    };
    if (pen.row == row && col > pen.col) {
        consider(csi(col - pen.col, 'C'));
        if (col - pen.col <= maxRewrittenGap) {
            std::string again;
            Pen trial = pen;
            for (int c = pen.col; c < col; ++c) put(trial, rowShown[c], again);
            if (trial.attribute == pen.attribute && trial.lineDrawing == pen.lineDrawing) consider(again);
        }
    } else if (pen.row == row && col < pen.col) {
        consider(col - pen.col >= -3 ? std::string(static_cast<std::size_t>(pen.col - col), '\b')
                                     : csi(pen.col - col, 'D'));
    } else if (pen.row >= 0 && row > pen.row && row - pen.row <= 3) {
        std::string down(static_cast<std::size_t>(row - pen.row), '\n');  // the terminal does not add CR to LF
        if (col == pen.col) consider(down);
        down.insert(0, 1, '\r');
        if (col > 0) down += csi(col, 'C');
        consider(down);
    } else if (pen.row >= 0 && col == pen.col) {
        consider(row < pen.row ? csi(pen.row - row, 'A') : csi(row - pen.row, 'B'));
    }
    out += best;
    pen.row = row;
    pen.col = col;
}

// Sends the cells of a row that differ from what it shows (have, brought up to
// date), as short as it goes: a run of identical cells as one and a repeat,
// and blanks that end the row's changes erased in place (to its end, where the
// row ends there).
void ScreenOutput::writeRow(Pen& pen, int row, Cell* have, const Cell* want, std::string& out) const {
    int last = cols_ - 1;  // the row's last change
    while (last >= 0 && have[last] == want[last]) --last;
    for (int c = 0; c <= last;) {
        if (have[c] == want[c]) {
            ++c;
            continue;
        }
        moveTo(pen, row, c, have, out);
        int same = 1;  // identical cells from c on
        while (c + same < cols_ && want[c + same] == want[c]) ++same;
        const bool blanks = want[c] == Cell{};
        if (blanks && c + same == cols_) {
            setAttribute(pen, want[c].attribute, out);
            out += "\x1b[K";
        } else if (blanks && abilities_.eraseChars && same >= minRepeat && c + same > last) {
            setAttribute(pen, want[c].attribute, out);
            out += csi(same, 'X');
        } else {
            put(pen, want[c], out);
            if (abilities_.repeatChar && same >= minRepeat) {
                out += csi(same - 1, 'b');
                pen.col = c + same == cols_ ? -1 : c + same;
                if (pen.col < 0) pen.row = -1;
            } else {
                same = 1;
            }
        }
        std::fill(have + c, have + c + same, want[c]);
        c += same;
    }
}

// Whether writeRow might bring have to want from column from on, the pen
// standing there, in fewer than budget bytes. It walks the row as writeRow
// does, counting the least each step costs: a written cell's glyph, three
// bytes for a repeat or an erase, and for a move over g unchanged cells the
// least of g rewritten glyphs and a relative move.
bool ScreenOutput::mightWriteRowWithin(const Cell* have, const Cell* want, int from, std::size_t budget) const {
    int last = cols_ - 1;
    while (last >= from && have[last] == want[last]) --last;
    std::size_t least = 0;
    for (int c = from, pen = from; c <= last && least < budget;) {
        if (have[c] == want[c]) {
            ++c;
            continue;
        }
        least += static_cast<std::size_t>(std::min(c - pen, 3));
        int same = 1;
        while (c + same < cols_ && want[c + same] == want[c]) ++same;
        const bool blanks = want[c] == Cell{};
        const bool severalAtOnce = (blanks && c + same == cols_) ||
                                   (blanks && abilities_.eraseChars && same >= minRepeat && c + same > last) ||
                                   (abilities_.repeatChar && same >= minRepeat);
        least += severalAtOnce ? 3 : glyphs_.of(want[c].character).bytes.size();
        c += severalAtOnce ? same : 1;
        pen = c;
    }
    return least < budget;
}

// Whether shifting the row from its first change on by `shift` might pay: only
// when the cells at both ends of the change land where the picture wants them,
// as they do when text was inserted or deleted, and seldom when most of the
// row is new. A cell shifted in from beyond the row tells nothing.
bool ScreenOutput::shiftMightPay(const Cell* have, const Cell* want, int first, int last, int shift) const {
    const auto lands = [&](int at) {
        const int from = at - shift;
        return from < first || from >= cols_ || have[from] == want[at];
    };
    return lands(shift > 0 ? first + shift : first) && lands(last);
}

// Writes a row the shortest of several ways: cell by cell, or after letting the
// terminal shift it sideways by a few characters from its first change on.
// Each way works on a copy of the row alone, and a shift that cannot beat the
// best so far is not tried.
void ScreenOutput::drawRow(int row, const Cell* want, std::string& out) {
    Cell* have = &shown_[static_cast<std::size_t>(row * cols_)];
    int first = 0;
    while (first < cols_ && have[first] == want[first]) ++first;
    if (first == cols_) return;
    int last = cols_ - 1;
    while (have[last] == want[last]) --last;
    Pen bestPen = pen_;
    bestRow_.assign(have, have + cols_);
    bestBytes_.clear();
    writeRow(bestPen, row, bestRow_.data(), want, bestBytes_);
    for (int shift = -maxShift; shift <= maxShift; ++shift) {
        if (shift == 0 || std::abs(shift) >= cols_ - first) continue;
        if ((shift > 0 && !abilities_.insertChars) || (shift < 0 && !abilities_.deleteChars)) continue;
        if (!shiftMightPay(have, want, first, last, shift)) continue;
        tryRow_.assign(have, have + cols_);
        Cell* cells = tryRow_.data();
        if (shift > 0) {
            std::copy_backward(cells + first, cells + cols_ - shift, cells + cols_);
            std::fill(cells + first, cells + first + shift, Cell{' ', 0x07, true});
        } else {
            std::copy(cells + first - shift, cells + cols_, cells + first);
            std::fill(cells + cols_ + shift, cells + cols_, Cell{' ', 0x07, true});
        }
        const std::string shiftBytes = csi(std::abs(shift), shift > 0 ? '@' : 'P');
        if (shiftBytes.size() >= bestBytes_.size() ||
            !mightWriteRowWithin(cells, want, first, bestBytes_.size() - shiftBytes.size()))
            continue;
        Pen pen = pen_;
        tryBytes_.clear();
        moveTo(pen, row, first, have, tryBytes_);
        tryBytes_ += shiftBytes;
        writeRow(pen, row, cells, want, tryBytes_);
        if (tryBytes_.size() < bestBytes_.size()) {
            std::swap(bestBytes_, tryBytes_);
            std::swap(bestRow_, tryRow_);
            bestPen = pen;
        }
    }
    out += bestBytes_;
    pen_ = bestPen;
    std::copy(bestRow_.begin(), bestRow_.end(), have);
}

// Whether to save the cursor where it is to stand before writing the rows
// below it, and get back with a restore: that costs four bytes in all, and
// the move back and the attributes in force there come with it.
bool ScreenOutput::savesCursorBefore(int row, const Picture& picture, bool everyRow) const {
    if (abilities_.saveCursor.empty() || pen_.row != picture.cursorRow || pen_.col != picture.cursorCol) return false;
    for (int r = row; r < rows_; ++r) {
        const auto from = static_cast<std::ptrdiff_t>(r * cols_);
        if ((everyRow || picture.mayHaveChanged(r)) &&
            !std::equal(shown_.begin() + from, shown_.begin() + from + cols_, picture.cells.begin() + from))
            return true;
    }
    return false;
}

void ScreenOutput::draw(const Picture& picture, std::string& out) {
    if (picture.rows != rows_ || picture.cols != cols_) cleared(picture.rows, picture.cols);
    const bool everyRow = std::exchange(fresh_, false);
    std::optional<Pen> saved;
    for (int row = 0; row < rows_; ++row) {
        if (row == picture.cursorRow + 1 && savesCursorBefore(row, picture, everyRow)) {
            saved = pen_;
            out += abilities_.saveCursor;
        }
        if (!everyRow && !picture.mayHaveChanged(row)) continue;
        drawRow(row, &picture.cells[static_cast<std::size_t>(row * cols_)], out);
    }
    if (saved) {
        out += abilities_.restoreCursor;
        pen_ = *saved;
    }
    moveTo(pen_, picture.cursorRow, picture.cursorCol, &shown_[static_cast<std::size_t>(picture.cursorRow * cols_)],
           out);
    const bool hide = picture.cursorStyle == 0;
    if (hide != cursorHidden_) out += hide ? abilities_.hideCursor : abilities_.showCursor;
    cursorHidden_ = hide;
    if (!hide && picture.cursorStyle != cursorStyle_) {
        out += abilities_.cursorStyleFor(picture.cursorStyle == 2 ? 2 : 4);  // a block, or an underline
        cursorStyle_ = picture.cursorStyle;
    }
}

void ScreenOutput::finish(std::string& out) {
    setAttribute(pen_, 0x07, out);
    if (pen_.lineDrawing) out += abilities_.lineDrawingOff;
    out += abilities_.cursorStyleReset + abilities_.showCursor;
}

}  // namespace terminal
