#pragma once
// What the terminal shows, and the fewest bytes that bring it to a new
// picture: only cells that changed are sent, colours and attributes only when
// they change, cursor moves as short as the terminal allows, and a row whose
// text moved sideways is shifted with the terminal's own insert or delete.
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/terminal_abilities.h"
#include "terminal/terminal_glyphs.h"

namespace terminal {

// A cell as the terminal is to show it: a character and a PC text attribute.
struct Cell {
    char32_t character = U' ';
    std::uint8_t attribute = 0x07;
    bool unknown = false;  // what the terminal shows there is not known: it is always rewritten
    // Always inlined: the row loops compare cells by the thousand, and a
    // size-optimised build would otherwise call out for each.
    [[gnu::always_inline]] bool operator==(const Cell& other) const {
        return character == other.character && attribute == other.attribute && unknown == other.unknown;
    }
};

struct Picture {
    int rows = 0, cols = 0;
    std::vector<Cell> cells;  // row after row
    // The rows that may differ from the picture drawn before; every row when empty.
    std::vector<bool> changedRows{};
    bool mayHaveChanged(int row) const { return changedRows.empty() || changedRows[static_cast<std::size_t>(row)]; }
    int cursorRow = 0, cursorCol = 0;
    int cursorStyle = 1;  // 0 hidden, 1 a line, 2 a block
};

class ScreenOutput {
public:
    ScreenOutput(const TerminalAbilities& abilities, const TerminalGlyphs& glyphs);

    // The terminal was just cleared (at the start, after a resize): blank, the
    // cursor at home, no attributes.
    void cleared(int rows, int cols);
    // Appends to out the bytes that turn what the terminal shows into the picture;
    // rows the picture does not mark as changed are taken to show it already.
    void draw(const Picture& picture, std::string& out);
    // Appends the bytes that leave the terminal with no attributes and its usual cursor.
    void finish(std::string& out);

private:
    // The terminal's state as the bytes sent so far leave it.
    struct Pen {
        int row = 0, col = 0;  // -1: unknown (after a write into the last column)
        std::uint8_t attribute = 0x07;
        bool lineDrawing = false;
    };
    bool savesCursorBefore(int row, const Picture& picture, bool everyRow) const;
    void drawRow(int row, const Cell* want, std::string& out);
    void writeRow(Pen& pen, int row, Cell* have, const Cell* want, std::string& out) const;
    bool mightWriteRowWithin(const Cell* have, const Cell* want, int from, std::size_t budget) const;
    bool shiftMightPay(const Cell* have, const Cell* want, int first, int last, int shift) const;
    void moveTo(Pen& pen, int row, int col, const Cell* rowShown, std::string& out) const;
    void put(Pen& pen, const Cell& cell, std::string& out) const;
    void setAttribute(Pen& pen, std::uint8_t attribute, std::string& out) const;
    const TerminalAbilities& abilities_;
    const TerminalGlyphs& glyphs_;
    int rows_ = 0, cols_ = 0;
    std::vector<Cell> shown_;  // what the terminal shows
    Pen pen_;
    int cursorStyle_ = -1;  // not known at first: the first picture sets it
    bool cursorHidden_ = false;
    bool fresh_ = true;                   // cleared since the last picture: every row is drawn
    std::vector<Cell> bestRow_, tryRow_;  // a row as the ways of writing it leave it
    std::string bestBytes_, tryBytes_;
};

}  // namespace terminal
