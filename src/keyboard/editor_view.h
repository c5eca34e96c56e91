#pragma once
// What the terminal knows of the editor: a copy made at the editor's latest key
// wait by the program that runs both, so that the terminal never reads the
// editor's live state. Columns are the emulated screen's.
#include <cstdint>
#include <string>

namespace keyboard {

struct EditorView {
    int windowLeft = 0, windowRight = 0;
    std::uint16_t lineWidth = 0;
    std::uint8_t leftMargin = 0, rightMargin = 0;
    std::uint8_t insertMode = 0, wrapMode = 0, graphicMode = 0, commandMode = 0, tabsMode = 0;
    int roomForLines = 0;    // bytes the text may still grow by
    std::string ruler;       // the ruler row, lineWidth characters
    std::string cursorLine;  // the cursor's line, lineWidth characters
    int cursorCol = 0;
    int rowsAboveInLine = 0;  // rows above the cursor's that its line begins in (a long line's)
    int rowsBelowInLine = 0;  // and rows below it that it goes on in
    int commandRow = 0;       // the row whose right end shows the line and column numbers
    long fileLine = 0;        // the file's line the status row stands for (the editor counts rows); 0 when not known
    int windowTop = 0;        // the text's first row on the screen; commandRow is below its last
};

}  // namespace keyboard
