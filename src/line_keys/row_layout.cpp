#include "line_keys/row_layout.h"

#include <algorithm>

#include "keyboard/paste_keys.h"

namespace line_keys {

namespace {

std::string withoutEndBlanks(std::string row) {
    row.erase(std::min(row.find_last_not_of(' ') + 1, row.size()));
    return row;
}

// Where each shown row begins in the line: after the one before it and the
// blanks between them; an empty row after the blank that opened it (word
// wrap takes a blank typed past a row's end for a new row). Nothing where a
// row is not the line's next text.
std::optional<std::vector<std::size_t>> rowPlaces(const std::string& line, const std::vector<std::string>& rows) {
    std::vector<std::size_t> places;
    std::size_t from = 0;
    for (const std::string& row : rows) {
        if (row.empty() && !places.empty() && from < line.size() && line[from] == ' ') ++from;
        while (line.compare(from, row.size(), row) != 0) {
            if (from >= line.size() || line[from] != ' ') return std::nullopt;
            ++from;
        }
        places.push_back(from);
        from += row.size();
    }
    return places;
}

}  // namespace

ShownRows shownRows(const editor::Session& s, LineRows rows) {
    ShownRows shown;
    for (int record = rows.first; record <= rows.last; record += s.lineWidth) {
        const std::uint8_t* cells = &s.at(record);
        shown.push_back(withoutEndBlanks(std::string(cells, cells + s.lineWidth)));
    }
    return shown;
}

bool mayWantLayout(const ShownRows& rows, std::size_t width) {
    for (std::size_t at = 0; at + 1 < rows.size(); ++at) {
        const std::string& next = rows[at + 1];
        const std::size_t firstWord = std::min(next.find(' '), next.size());
        if (rows[at].empty() || next.empty() || rows[at].size() + 1 + firstWord <= width) return true;
    }
    return false;
}

bool laidOut(const std::string& line, const ShownRows& rows, std::size_t width) {
    const std::vector<std::size_t> starts = keyboard::rowStartsTyped(line, width);
    if (starts.size() != rows.size()) return false;
    for (std::size_t row = 0; row < starts.size(); ++row) {
        const std::size_t end = row + 1 < starts.size() ? starts[row + 1] : line.size();
        if (withoutEndBlanks(line.substr(starts[row], end - starts[row])) != rows[row]) return false;
    }
    return true;
}

bool hidesBlank(const std::string& line, std::size_t width) {
    const std::vector<std::size_t> starts = keyboard::rowStartsTyped(line, width);
    for (std::size_t row = 1; row < starts.size(); ++row)
        if (starts[row] - 1 - starts[row - 1] == width && line[starts[row] - 1] == ' ') return true;
    return false;
}

std::optional<RowCursor> cursorOnceLaidOut(const std::string& line, const ShownRows& rows, RowCursor cursor,
                                           std::size_t width) {
    const std::optional<std::vector<std::size_t>> places = rowPlaces(line, rows);
    if (!places || cursor.row >= places->size()) return std::nullopt;
    const std::size_t rowEnd = cursor.row + 1 < places->size() ? (*places)[cursor.row + 1] : line.size();
    const std::size_t at = std::min((*places)[cursor.row] + static_cast<std::size_t>(cursor.col), rowEnd);
    const std::vector<std::size_t> starts = keyboard::rowStartsTyped(line, width);
    const auto row = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    return RowCursor{row, static_cast<int>(at - starts[row])};  // past a full row's last column, as typing leaves it
}

}  // namespace line_keys
