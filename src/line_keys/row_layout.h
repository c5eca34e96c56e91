#pragma once
// A long line's rows read as a paragraph's: broken at blanks, a word that fits
// on a row never cut across rows, no empty row inside the line. The editor
// opens a row for a word an insert pushes out of a full row and leaves a row
// short where a deletion made room, so after such a key the host lays the
// line out anew, as a paste of it types it with word wrap.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "editor/session_state.h"
#include "line_keys/whole_line_keys.h"

namespace line_keys {

// The rows of one line as the editor shows them, each without the blanks
// that end it.
using ShownRows = std::vector<std::string>;
ShownRows shownRows(const editor::Session& s, LineRows rows);

// Whether the rows may be laid out other than word wrap lays them out: a row
// inside the line that is empty, or whose room would take the next row's
// first word. A quick look, true for every line laid out anew.
bool mayWantLayout(const ShownRows& rows, std::size_t width);

// Whether the rows are the line's, as typed (the editor's bytes), as word wrap lays it out.
bool laidOut(const std::string& line, const ShownRows& rows, std::size_t width);

// Whether word wrap, typing the line, would take one of its blanks for a row
// break (a blank just past a full row), which then shows nowhere: a key typed
// beside it later may leave it out of the line, so such a line is not laid
// out anew.
bool hidesBlank(const std::string& line, std::size_t width);

// A row of a line and a column of it.
struct RowCursor {
    std::size_t row = 0;
    int col = 0;
};

// Where the cursor, on the shown rows of the line, is once the line is laid
// out anew: on the same character (past its row's text, the one after it),
// or just past a full row where that character begins no row; nothing where
// the rows are not the line's text.
std::optional<RowCursor> cursorOnceLaidOut(const std::string& line, const ShownRows& rows, RowCursor cursor,
                                           std::size_t width);

}  // namespace line_keys
