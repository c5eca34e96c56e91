#pragma once
// Where the editor's rows break a file's long lines in the ready start: at a
// blank, so that a word that fits on a row is never cut across rows. The
// editor cuts a line longer than its rows at the row's width, in the middle
// of a word; it is given instead, in place of the blank a row ends before, a
// line end of its own (a lone LF, standing for that blank), which the origin
// shadow knows for no end of the file's line.
#include <cstddef>
#include <string_view>
#include <vector>

namespace staging {

// The file offsets of the blanks that end the rows of the file's lines longer
// than rowWidth (counted as the editor is given them: a tab as the blanks to
// the next stop of tabWidth, a UTF-8 character as one column when utf8), in
// order; a row with no blank to end it is cut where the editor cuts it. Lines
// that hold a form feed (a page mark, which the editor puts on a row of its
// own) are left to the editor.
std::vector<std::size_t> rowBreaks(std::string_view file, int rowWidth, int tabWidth, bool utf8);

}  // namespace staging
