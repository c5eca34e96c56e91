#include "editing/sections.h"

#include <algorithm>

#include "editor/text_image.h"
#include "startup/file_loading.h"
#include "startup/invocation.h"

namespace editing {

namespace {

// One file line: where its pieces end, and what it fills in the editor.
struct LineSize {
    std::size_t endPiece, lines, bytes;
};

LineSize lineFrom(const staging::StagedText& whole, std::size_t piece, int lineWidth) {
    const std::size_t end = std::min(whole.lineEndFrom(piece) + 1, whole.pieceCount());
    // The line's start looked up first: lookups in the file's order find their run at once.
    const std::size_t first = whole.firstByteOf(piece);
    const std::size_t bytes = whole.firstByteOf(end) - first;  // a line end's CR LF among them
    const auto width = static_cast<std::size_t>(lineWidth);
    // A blank that ends a row may end it early: one row more, at the most.
    const std::size_t rows = (bytes + width - 1) / width + whole.rowBreaksWithin(piece, end);
    return {end, std::max<std::size_t>(1, rows), bytes};
}

}  // namespace

SectionLimits editorLimits(int lineWidth) {
    return {static_cast<std::size_t>(editor::linesThatLoad(lineWidth, startup::textCapacity)),
            startup::textCapacity - startup::foundRecordSize - 1u};
}

SectionLimits sectionLimits(int lineWidth) {
    const SectionLimits all = editorLimits(lineWidth);
    return {all.lines / 2, all.bytes / 2};
}

bool surelyHeld(const std::string& editorBytes, int lineWidth, int flow) {
    const SectionLimits all = editorLimits(lineWidth);
    if ((flow != 0 && flow != 2) || editorBytes.size() > all.bytes || editorBytes.find('\f') != std::string::npos)
        return false;
    const auto width = static_cast<std::size_t>(lineWidth);
    std::size_t rows = staging::occurrences(editorBytes, '\t');  // each tab may cost a row more
    // Lines end at an LF (a CR LF's, or a lone one that ends a row at a blank).
    for (std::size_t begin = 0; begin < editorBytes.size() && rows <= all.lines;) {
        const std::size_t end = std::min(editorBytes.find('\n', begin), editorBytes.size());
        rows += (end - begin) / width + 1;
        begin = end + 1;
    }
    return rows <= all.lines;
}

std::vector<SectionBounds> cutIntoSections(const staging::StagedText& whole, int lineWidth, SectionLimits limits) {
    std::vector<SectionBounds> sections;
    SectionBounds open{0, 0};
    std::size_t lines = 0, bytes = 0;
    while (open.endPiece < whole.pieceCount()) {
        const LineSize line = lineFrom(whole, open.endPiece, lineWidth);
        const bool full = lines + line.lines > limits.lines || bytes + line.bytes > limits.bytes;
        if (open.endPiece > open.firstPiece && full) {
            sections.push_back(open);
            open = {open.endPiece, open.endPiece};
            lines = bytes = 0;
        }
        open.endPiece = line.endPiece;
        lines += line.lines;
        bytes += line.bytes;
    }
    sections.push_back(open);
    return sections;
}

std::string_view sectionBytes(std::string_view fileBytes, const staging::StagedText& whole, SectionBounds bounds) {
    if (bounds.firstPiece == bounds.endPiece) return {};
    const std::uint32_t begin = whole.piece(bounds.firstPiece).begin;
    return fileBytes.substr(begin, whole.piece(bounds.endPiece - 1).end() - begin);
}

std::size_t linesOf(const staging::StagedText& staged, SectionBounds bounds) {
    if (bounds.firstPiece == bounds.endPiece) return 0;
    return staged.lineEndsWithin(bounds.firstPiece, bounds.endPiece) + !staged.piece(bounds.endPiece - 1).lineEnd;
}

}  // namespace editing
