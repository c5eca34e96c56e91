#pragma once
// Keys that add, copy, move or delete lines act on whole file lines. The
// editor works on its rows: on a row of a line it shows in several (a long
// line, a line word wrap went on with), F2 would open a row inside the line
// and F5 take one row of it. Such a key is given where it takes the whole
// line: a key that adds or brings lines below the cursor's line on the line's
// last row, as End, Alt-A (a line above) on its first, F5 once for each row,
// and Alt-L marks every row. A character typed in insert mode into a full row
// without word wrap is typed with word wrap on for it, as the editor would
// refuse it, and one the editor types only in graphic mode between two Alt-G
// where that mode is off.
#include <cstdint>
#include <vector>

#include "editor/session_state.h"
#include "origins/origin_shadow.h"

namespace line_keys {

// The first and the last record of the file line the editor shows the record in.
struct LineRows {
    int first, last;
    int count(int lineWidth) const { return (last - first) / lineWidth + 1; }
    bool operator==(const LineRows&) const = default;
};
LineRows lineRowsOf(int record, const editor::Session& s, const origins::OriginShadow& shadow);

// Up or Down from one record to another.
void moveBetween(int from, int to, const editor::Session& s, std::vector<std::uint16_t>& keys);

// The keys the editor is given for the key at its key loop, the session as it
// waits: the key alone where the cursor's line is one row, or the key takes no
// lines. Where Enter splits, Enter that adds lines with text of the line at or
// after the cursor splits the line there: the rest goes to a new line below,
// on its left margin, and the cursor with it.
std::vector<std::uint16_t> wholeLineKeys(std::uint16_t key, const editor::Session& s,
                                         const origins::OriginShadow& shadow, bool enterSplits);

}  // namespace line_keys
