#include "blocks/line_blocks.h"

#include "editor/guards.h"
#include "editor/line_ops.h"
#include "editor/messages.h"
#include "editor/screen.h"
#include "editor/text_image.h"

namespace blocks {

using editor::Cursor;
using editor::Session;

void requireBlock(Session& s) {
    if (s.blockEnd == editor::noBlock) editor::raiseError(s, editor::msg::noBlock);
}

int blockBytes(const Session& s) { return s.blockEnd - s.blockStart + s.lineWidth; }

int blockLines(const Session& s) { return blockBytes(s) / s.lineWidth; }

Cursor markBlockLine(Session& s, Cursor cursor) {
    if (s.blockStart != s.blockEnd) {  // two or more lines
        editor::showMessage(s, editor::msg::oldBlockStillSet);
        return cursor;
    }
    if (s.blockEnd == editor::noBlock) {
        s.blockStart = s.blockEnd = s.lineStart;
    } else if (s.lineStart < s.blockStart) {
        s.blockStart = s.lineStart;
    } else if (s.lineStart > s.blockEnd) {
        s.blockEnd = s.lineStart;
    } else {
        return cursor;  // the one-line block's own line
    }
    editor::paintWindow(s);
    return cursor;
}

Cursor unmarkBlock(Session& s, Cursor cursor) {
    if (s.blockEnd == editor::noBlock) return cursor;
    editor::clearBlock(s);
    editor::paintWindow(s);
    return cursor;
}

namespace {

// The copy goes after the cursor line: refused when that lands inside the
// block, that is when the cursor is on a block line other than the last.
void requireTarget(Session& s) {
    const int target = s.lineStart + s.lineWidth;
    if (s.blockStart < target && target <= s.blockEnd) editor::raiseError(s, editor::msg::badTarget);
}

// Copies the block after the cursor line; the bounds go on naming the source lines.
void copyBlock(Session& s, Cursor cursor) {
    requireBlock(s);
    requireTarget(s);
    const int n = blockBytes(s);
    editor::requireRoom(s, n);
    editor::openGapAfterLine(s, n);
    editor::markModified(s, cursor);
    if (s.lineStart < s.blockStart) {
        s.blockStart += n;
        s.blockEnd += n;
    }
    editor::copyBytes(s, s.lineEnd + 1, s.blockStart, static_cast<std::uint16_t>(n));
    editor::announceEnds(s, static_cast<std::uint16_t>(s.lineEnd + n - s.lineWidth + 1),
                         pc::RecordEnd::lineEnd);  // the copy ends its line
}

}  // namespace

Cursor copyBlockKey(Session& s, Cursor cursor) {
    copyBlock(s, cursor);
    editor::paintWindow(s);
    return cursor;
}

Cursor moveBlock(Session& s, Cursor cursor) {
    copyBlock(s, cursor);
    return deleteBlock(s, cursor);
}

Cursor deleteBlock(Session& s, Cursor cursor) {
    requireBlock(s);
    return editor::deleteLineRange(s, cursor, s.blockStart, s.blockEnd, true);
}

}  // namespace blocks
