#pragma once
// The keys that type a pasted text into the editor as new text, whatever its
// modes: in text mode the pasted lines go in as new lines before the cursor's
// line, before its first row when it is long (nothing is overwritten or cut),
// text without a line end is inserted at the cursor, and at the start of a
// line (its first row's first column, where the left margin is) the last
// pasted line, when it has no line end, goes into that line before its text;
// the modes, margins and ruler are as they were afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/editor_view.h"
#include "staging/staged_paste.h"

namespace keyboard {

struct PastePlan {
    std::vector<std::uint16_t> keys;
    std::string refusal;     // why nothing is typed, when the paste does not fit
    bool joinsLine = false;  // the last pasted line goes into the cursor's line, at its start
};

PastePlan pasteKeys(const EditorView& s, const staging::StagedPaste& pasted);

// Where the rows of a pasted line (as typed) begin, typed with word wrap from
// the window's left edge: past the right edge a blank opens a row (and is
// not typed), any other character carries the word it ends (a word as wide
// as the row breaks there). The offsets of the line's characters that begin
// rows, the first 0; a row holds the line from its start to the next row's,
// its trailing blanks only filling it.
std::vector<std::size_t> rowStartsTyped(const std::string& line, std::size_t width);

// The rows a pasted line fills.
inline int rowsTyped(const std::string& line, std::size_t width) {
    return static_cast<int>(rowStartsTyped(line, width).size());
}

}  // namespace keyboard
