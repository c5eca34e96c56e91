#include "blocks/reformat.h"

#include "blocks/line_blocks.h"
#include "blocks/line_shapes.h"
#include "editor/guards.h"
#include "editor/messages.h"
#include "editor/movement.h"
#include "editor/screen.h"
#include "editor/text_image.h"
#include "text/text_conversion.h"

namespace blocks {

using editor::blank;
using editor::Cursor;
using editor::Session;

namespace {

void refusePageMarks(Session& s) {
    for (int line = s.blockStart; line <= s.blockEnd; line += s.lineWidth)
        if (s.at(line) == editor::formFeed) editor::raiseError(s, editor::msg::cannotAlterPaging);
}

// Counts the lines the reformatted block will need, before anything changes,
// and asks for the room it will grow by.
void estimateReformatSize(Session& s) {
    int lines = 0, count = 0, word = 0;
    bool afterBlank = false;
    auto take = [&](std::uint8_t c) {
        if (c == blank) {
            if (count > 0 && !afterBlank) ++count;
            afterBlank = count > 0;
            word = 0;
            return;
        }
        afterBlank = false;
        ++word;
        if (++count <= s.marginWidth) return;
        ++lines;
        if (word > s.marginWidth) word = 1;  // a word longer than a line is broken
        count = word;                        // otherwise carried whole
    };
    for (int line = s.blockStart; line <= s.blockEnd; line += s.lineWidth) {
        for (int i = 0; i < s.lineWidth; ++i) take(s.at(line + i));
        take(blank);  // a record's end counts as a blank
    }
    const int estimate = (lines + 1) * s.lineWidth;
    if (estimate > blockBytes(s)) editor::requireRoom(s, estimate - blockBytes(s));
}

// Joins the n records from first into one stream ending where they end, one
// blank between records; returns the stream's first byte.
std::uint16_t joinRecords(Session& s, std::uint16_t first, int n) {
    for (int k = 0; k < n - 1; ++k) {
        const int to = first + k * s.lineWidth - (n - 1 - k);
        editor::copyBytes(s, to, first + k * s.lineWidth, s.lineWidth);
        editor::blankBytes(s, to + s.lineWidth, 1);
    }
    return first - (n - 1);
}

// Puts the n records of the stream back at p, without their separators.
void splitStream(Session& s, std::uint16_t stream, int n, std::uint16_t p) {
    for (int k = 0; k < n; ++k) editor::copyBytes(s, p + k * s.lineWidth, stream + k * (s.lineWidth + 1), s.lineWidth);
}

// After a reformat, Alt-R, Alt-J and Alt-V show the text's end when it lies
// inside the window, else repaint it in place.
Cursor showReformatResult(Session& s, Cursor cursor) {
    if (s.screenTop + s.screenBytes > s.textEnd) return editor::fileBottom(s, cursor);
    editor::paintWindow(s);
    return cursor;
}

// Reformats the block, then gives each of its lines that does not reach the
// right margin its shape.
Cursor reformatAndShape(Session& s, Cursor cursor, void (*shape)(Session&, std::uint16_t line, int free)) {
    const Reformatted lines = reformatBlock(s, cursor);
    for (int line = lines.first; line <= lines.last; line += s.lineWidth) {
        const int free = freeAtLineEnd(s, line);
        if (free > 0) shape(s, line, free);
    }
    return showReformatResult(s, cursor);
}

}  // namespace

Reformatted reformatBlock(Session& s, Cursor cursor) {
    requireBlock(s);
    refusePageMarks(s);
    estimateReformatSize(s);
    const std::uint16_t p = s.blockStart, endBefore = s.textEnd;
    const int n = blockLines(s);
    editor::markModified(s, cursor);
    const int shift = s.scratchBase - s.textEnd;  // the text from p on moves up against scratchBase
    editor::moveRange(s, p, s.textEnd, s.scratchBase);
    const std::uint16_t movedBlock = p + shift, rest = movedBlock + n * s.lineWidth;
    const std::uint16_t stream = joinRecords(s, movedBlock, n);

    const std::uint8_t wrapMode = s.wrapMode;
    s.wrapMode = 1;
    s.flowSource = stream;
    s.flowSourceEnd = rest - 1;
    s.flowRecord = s.flowRestore = p - s.lineWidth;
    s.flowStop = stream;
    text::flowText(s);
    s.wrapMode = wrapMode;
    editor::clearBlock(s);

    // The estimate counts a tab as one column, so the flowed lines may still
    // pass the text's limit once the rest of the text follows them. A text
    // loaded close to the limit may end above it already: only growth past
    // the limit is refused.
    const int endAfter = s.flowRecord + s.lineWidth + (s.scratchBase - rest) - 1;
    const bool fits = s.flowRestore != 0xFFFF && (endAfter < s.textLimit || endAfter <= endBefore);
    const std::uint16_t after = fits ? s.flowRecord + s.lineWidth : p + n * s.lineWidth;
    if (!fits) splitStream(s, stream, n, p);
    s.textEnd = editor::moveRange(s, rest, s.scratchBase, after) - 1;
    editor::refreshMessage(s, cursor);
    if (!fits) editor::raiseError(s, editor::msg::trySmallerBlock);
    return {p, static_cast<std::uint16_t>(s.flowRecord)};
}

Cursor reformatKey(Session& s, Cursor cursor) {
    reformatBlock(s, cursor);
    return showReformatResult(s, cursor);
}

Cursor justifyKey(Session& s, Cursor cursor) { return reformatAndShape(s, cursor, justifyLine); }

Cursor centreKey(Session& s, Cursor cursor) { return reformatAndShape(s, cursor, centreLine); }

}  // namespace blocks
