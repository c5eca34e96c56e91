/*
 * Finds the blanks where the rows of long lines should end. rowBreaks splits the file at each CR
 * and LF and skips any line that fits as it is. It hands the rest to breaksOfLine, which counts
 * columns across the line and appends the offsets of row-ending blanks to one shared vector.
 */
#include "staging/row_breaks.h"

#include <cstring>

namespace staging {

namespace {

// The breaks of one line [begin, end), its columns counted from its start.
void breaksOfLine(std::string_view file, std::size_t begin, std::size_t end, int rowWidth, int tabWidth, bool utf8,
                  std::vector<std::size_t>& breaks) {
    const std::size_t before = breaks.size();
    std::size_t col = 0, rowStart = 0, lastBlank = 0, lastBlankCol = 0;
    bool blankInRow = false;
    const auto width = static_cast<std::size_t>(rowWidth);
    for (std::size_t at = begin; at < end; ++at) {
        const auto c = static_cast<unsigned char>(file[at]);
        if (c == '\f') {  // a page mark's line: as the editor cuts it
            // Only this line's breaks are dropped; before marks where they start.
            breaks.resize(before);
            return;
        }
        // A tab at column 5 with stops of 8 takes 3 columns; a UTF-8 continuation byte takes none.
        const std::size_t columns = c == '\t' && tabWidth > 0    ? tabWidth - col % static_cast<std::size_t>(tabWidth)
                                    : utf8 && (c & 0xC0) == 0x80 ? 0
                                                                 : 1;
        if (columns > 0 && col + columns > rowStart + width) {
            if (c == ' ') {  // the row is full: it ends before this blank
                breaks.push_back(at);
                rowStart = col + 1;
                blankInRow = false;
                ++col;
                continue;
            }
            // A blank at the row's first column would end an empty row, so it is not used.
            if (blankInRow && lastBlankCol > rowStart) {  // never a row left empty
                breaks.push_back(lastBlank);
                rowStart = lastBlankCol + 1;
                blankInRow = false;
            }
            while (col + columns > rowStart + width && columns <= width) rowStart += width;  // cut in a word
        }
        if (c == ' ') {
            lastBlank = at;
            lastBlankCol = col;
            blankInRow = true;
        }
        col += columns;
    }
}

}  // namespace

std::vector<std::size_t> rowBreaks(std::string_view file, int rowWidth, int tabWidth, bool utf8) {
    std::vector<std::size_t> breaks;
    if (rowWidth <= 0) return breaks;
    for (std::size_t begin = 0; begin < file.size();) {
        std::size_t end = begin;
        while (end < file.size() && file[end] != '\n' && file[end] != '\r') ++end;
        // A short line is checked too when it holds a tab, since its tabs may widen it past the
        // row.
        const bool mayBeLong = end - begin > static_cast<std::size_t>(rowWidth) ||
                               std::memchr(file.data() + begin, '\t', end - begin) != nullptr;
        if (mayBeLong) breaksOfLine(file, begin, end, rowWidth, tabWidth, utf8, breaks);
        begin = end + 1;
    }
    return breaks;
}

}  // namespace staging
