#pragma once
// Which lines of a saved text are lines of the file as it was read, whole and
// untouched: the knowledge a merge with changes made outside rests on. Kept
// as runs, each a stretch of the text's lines that are the file's lines from
// one on, in order; an unedited file is one run.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace origins {

class KeptLines {
public:
    struct Run {
        std::size_t line, fileLine, count;  // 0-based
        bool operator==(const Run&) const = default;
    };

    // Every one of a text's lines, each the file's own line.
    static KeptLines all(std::size_t lines);
    // The text's line is the file's line; lines are added in order.
    void add(std::size_t line, std::size_t fileLine);
    // Another text's kept lines, its lines after `lines` of this text's and its
    // file lines after `fileLines` of this file's.
    void append(const KeptLines& other, std::size_t lines, std::size_t fileLines);
    // The file's line the text's line is, when it is one.
    std::optional<std::size_t> fileLineOf(std::size_t line) const;
    const std::vector<Run>& runs() const { return runs_; }
    bool operator==(const KeptLines&) const = default;

private:
    void addRun(Run run);

    std::vector<Run> runs_;
};

// A text to save, and which of its lines are the file's.
struct SavedText {
    std::string bytes;
    KeptLines kept;
};

// Where each line of a text begins, and the text's length last: a line ends
// with CR LF, LF or a lone CR, and the last may have no end.
std::vector<std::size_t> lineStarts(std::string_view text);
// Line `line` (from 1) of the text whose lineStarts are `starts`, without its line end.
std::string_view lineAt(std::string_view text, const std::vector<std::size_t>& starts, std::size_t line);
// How many lines that is, counted without keeping where they begin.
std::size_t lineCount(std::string_view text);

}  // namespace origins
