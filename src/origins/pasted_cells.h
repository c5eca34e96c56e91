#pragma once
// Where a paste the host just typed stands in the editor's text: the bytes
// that show each pasted character, found from the cursor the paste's keys
// leave (after text typed into its line, or on the line the pasted lines
// went in before) and the records' ends.
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/session_state.h"
#include "staging/staged_paste.h"

namespace origins {

// Where a paste went in: text without a line end at this column of the
// cursor's line, and, for lines, whether the last (without a line end) went
// into the cursor's line at its start, the others before that line.
struct PastedInto {
    int column = 0;
    bool joinsLine = false;
};

struct PastedCell {
    std::uint16_t at;     // an offset of the editor's data segment
    std::uint32_t piece;  // the pasted piece it shows
};

// None when the text does not show the paste as its keys type it.
std::vector<PastedCell> pastedCells(const editor::Session& s, editor::Cursor cursor, const staging::StagedPaste& paste,
                                    PastedInto into, const std::function<bool(std::uint16_t record)>& lineGoesOn);

}  // namespace origins
