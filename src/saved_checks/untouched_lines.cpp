#include "saved_checks/untouched_lines.h"

#include <algorithm>
#include <map>

namespace saved_checks {

namespace {

// Where the records loaded[first .. first+n) stand together in the image, or image.size().
std::size_t findRecords(const origins::Image& loaded, std::size_t first, std::size_t n, const origins::Image& image) {
    for (std::size_t at = 0; at + n <= image.size(); ++at) {
        bool same = true;
        for (std::size_t k = 0; k < n && same; ++k) same = loaded[first + k] == image[at + k];
        if (same) return at;
    }
    return image.size();
}

// The first piece a record shows.
std::int32_t firstShown(const origins::ImageRecord& r) {
    std::int32_t first = origins::typedOrigin;
    for (std::int32_t p : r.pieces)
        if (p >= 0 && (first < 0 || p < first)) first = p;
    return first;
}

}  // namespace

std::vector<std::string> untouchedLines(const std::string& fileBytes, const staging::StagedText& staged,
                                        const origins::Image& loaded, const origins::Image& last) {
    std::vector<int> lineOf(staged.pieceCount());
    for (std::size_t p = 0, line = 0; p < staged.pieceCount(); ++p) {
        lineOf[p] = static_cast<int>(line);
        line += staged.piece(p).lineEnd;
    }
    // The loaded records of each line; a record that holds two lines spoils both.
    std::map<int, std::vector<std::size_t>> records;
    std::map<int, std::int32_t> firstPiece;
    std::vector<int> spoiled;
    for (std::size_t r = 0; r < loaded.size(); ++r) {
        std::vector<int> lines;
        for (std::int32_t p : loaded[r].pieces)
            if (p >= 0 && std::find(lines.begin(), lines.end(), lineOf[p]) == lines.end()) lines.push_back(lineOf[p]);
        if (lines.size() > 1) spoiled.insert(spoiled.end(), lines.begin(), lines.end());
        if (lines.size() != 1) continue;
        records[lines[0]].push_back(r);
        if (!firstPiece.contains(lines[0])) firstPiece[lines[0]] = firstShown(loaded[r]);
    }
    // ^Z at the file's end stays at the end, whatever follows the last line.
    const auto tail = static_cast<std::int32_t>(staged.ctrlZTail(fileBytes));
    std::multimap<std::size_t, std::string> found;  // by where the line stands in the last image
    for (const auto& [line, held] : records) {
        if (std::find(spoiled.begin(), spoiled.end(), line) != spoiled.end()) continue;
        if (held.back() - held.front() + 1 != held.size()) continue;
        const std::size_t at = findRecords(loaded, held.front(), held.size(), last);
        if (at == last.size()) continue;
        std::int32_t end = firstPiece[line];
        while (end + 1 < tail && lineOf[end + 1] == line) ++end;
        const std::uint32_t from = staged.piece(firstPiece[line]).begin, to = staged.piece(end).end();
        found.emplace(at, fileBytes.substr(from, to - from));
    }
    std::vector<std::string> lines;
    for (auto& [at, bytes] : found) lines.push_back(std::move(bytes));
    return lines;
}

int lineEndsIn(const std::string& text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        n += text[i] == '\r' || text[i] == '\n';
    }
    return n;
}

std::optional<std::string> missingUntouchedLine(const std::string& rebuilt, const std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (const std::string& line : lines) {
        const std::size_t at = rebuilt.find(line, from);
        if (at == std::string::npos) return line;
        from = at + line.size();
    }
    return std::nullopt;
}

namespace {

// How many of the untouched lines, found in order, are lines of the text
// whole: from a line's start to its end (a last line without an end, to the
// text's). An empty line is left out: any line end the keys made reads as one.
std::size_t standingAlone(const std::string& text, const std::vector<std::string>& lines) {
    const auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
    std::size_t alone = 0, from = 0;
    for (const std::string& line : lines) {
        if (std::all_of(line.begin(), line.end(), isEnd)) continue;
        const std::size_t at = text.find(line, from);
        if (at == std::string::npos) break;
        from = at + line.size();
        alone += (at == 0 || isEnd(text[at - 1])) && (isEnd(line.back()) || from == text.size());
    }
    return alone;
}

}  // namespace

std::optional<std::string> keptLinesAmiss(const std::string& fileBytes, const origins::SavedText& saved,
                                          const std::vector<std::string>& untouched) {
    const std::vector<std::size_t> lines = origins::lineStarts(saved.bytes), fileLines = origins::lineStarts(fileBytes);
    const auto lineOf = [](const std::string& text, const std::vector<std::size_t>& starts, std::size_t i) {
        return text.substr(starts[i], starts[i + 1] - starts[i]);
    };
    std::size_t kept = 0;
    for (const origins::KeptLines::Run& run : saved.kept.runs())
        for (std::size_t i = 0; i < run.count; ++i, ++kept) {
            const std::size_t line = run.line + i, fileLine = run.fileLine + i;
            if (line + 1 >= lines.size() || fileLine + 1 >= fileLines.size())
                return "line " + std::to_string(line) + " counted as file line " + std::to_string(fileLine) +
                       ", past an end";
            if (lineOf(saved.bytes, lines, line) != lineOf(fileBytes, fileLines, fileLine))
                return "line " + std::to_string(line) + " is not file line " + std::to_string(fileLine);
        }
    if (const std::size_t alone = standingAlone(saved.bytes, untouched); kept < alone)
        return std::to_string(kept) + " lines counted as the file's, fewer than the " + std::to_string(alone) +
               " untouched";
    return std::nullopt;
}

}  // namespace saved_checks
