/*
 * Keeps, as runs, which lines of a text are untouched lines of the file, and finds a text line's
 * file line by a binary search over them. Runs must be added in text-line order, because only the
 * last run is extended. lineStarts, lineAt and lineCount split text at CR LF, LF or a lone CR.
 */
#include "origins/kept_lines.h"

#include <algorithm>

namespace origins {

KeptLines KeptLines::all(std::size_t lines) {
    KeptLines kept;
    // No lines means no runs, so fileLineOf finds nothing.
    if (lines > 0) kept.runs_.push_back({0, 0, lines});
    return kept;
}

void KeptLines::add(std::size_t line, std::size_t fileLine) { addRun({line, fileLine, 1}); }

void KeptLines::append(const KeptLines& other, std::size_t lines, std::size_t fileLines) {
    for (const Run& run : other.runs_) addRun({lines + run.line, fileLines + run.fileLine, run.count});
}

void KeptLines::addRun(Run run) {
    if (!runs_.empty()) {
        Run& last = runs_.back();
        // {4,10,2} followed by {6,12,1} becomes {4,10,3}; {6,13,1} would start a new run.
        if (last.line + last.count == run.line && last.fileLine + last.count == run.fileLine) {
            last.count += run.count;
            return;
        }
    }
    runs_.push_back(run);
}

std::optional<std::size_t> KeptLines::fileLineOf(std::size_t line) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), line,
                                        [](std::size_t at, const Run& run) { return at < run.line; });
    if (after == runs_.begin()) return std::nullopt;
    const Run& run = *(after - 1);
    if (line >= run.line + run.count) return std::nullopt;
    return run.fileLine + (line - run.line);
}

std::vector<std::size_t> lineStarts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR LF is one line end, so the CR is stepped over to reach the LF.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        // No start follows a final line end, so "a\nb\n" gives {0, 2, 4} and not an empty third
        // line.
        if ((text[i] == '\n' || text[i] == '\r') && i + 1 < text.size()) starts.push_back(i + 1);
    }
    if (!text.empty()) starts.push_back(text.size());
    return starts;
}

std::string_view lineAt(std::string_view text, const std::vector<std::size_t>& starts, std::size_t line) {
    // line is 1-based and needs starts[line], so it may be at most starts.size() - 1.
    std::string_view bytes = text.substr(starts[line - 1], starts[line] - starts[line - 1]);
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
    return bytes;
}

std::size_t lineCount(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
    // A last line with no line end is still counted.
    return lines + (!text.empty() && text.back() != '\n' && text.back() != '\r');
}

}  // namespace origins
