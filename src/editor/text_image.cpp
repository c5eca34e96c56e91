/*
 * Works on the text image as fixed records of lineWidth bytes counted from textBase: address
 * arithmetic, byte copies and fills, the free-space limits and the block bounds. Each copy or
 * write also reports to the machine's data watch when one is attached. computeBufferLimits must
 * run before requireRoom, which measures free space between textEnd and textLimit.
 */
#include "editor/text_image.h"

#include <algorithm>
#include <cstring>

#include "editor/guards.h"

namespace editor {

LinePosition lineOf(const Session& s, std::uint16_t address) {
    const std::uint16_t offset = address - s.textBase;
    return {offset / s.lineWidth, offset % s.lineWidth};
}

// Rounds down to the first byte of the record holding address: 1165 gives 1160 with the numbers
// above.
std::uint16_t recordStart(const Session& s, std::uint16_t address) {
    return address - (address - s.textBase) % s.lineWidth;
}

std::uint16_t moveRange(Session& s, std::uint16_t first, std::uint16_t last, std::uint16_t destination) {
    const std::uint16_t count = last - first + 1;
    // Example: moving 100..109 to 200 copies to 191..200 and returns 190; moving it to 50 copies
    // to 50..59 and returns 60.
    const std::uint16_t to = destination <= first ? destination : destination - count + 1;
    copyBytes(s, to, first, count);
    // What the move left behind is no longer the text it was.
    if (to > first) announceCleared(s, first, std::min<std::uint16_t>(count, to - first));
    // Moving down, the reported part starts at first or just past the copy's end, whichever is
    // later.
    if (to < first)
        announceCleared(s, std::max<std::uint16_t>(first, to + count), std::min<std::uint16_t>(count, first - to));
    return destination <= first ? destination + count : destination - count;
}

void copyBytes(Session& s, std::uint16_t to, std::uint16_t from, std::uint16_t n) {
    // The watch is called before memmove, so it sees the bytes as they were before the move.
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->copying(s.ds.bytes, to, from, n);
    std::memmove(&s.at(to), &s.at(from), n);
}

void copyCharacters(Session& s, std::uint16_t to, std::uint16_t from, std::uint16_t n) {
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->copyingCharacters(s.ds.bytes, to, from, n);
    std::memmove(&s.at(to), &s.at(from), n);
}

void announceLoaded(Session& s, std::uint16_t n) {
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->loaded(s.ds.bytes, s.textBase, n);
}

void announceCleared(Session& s, std::uint16_t at, std::uint16_t n) {
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->cleared(s.ds.bytes, at, n);
}

void announcePushingOut(Session& s, std::uint16_t at) {
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->pushingOut(s.ds.bytes, at);
}

void announceStandIn(Session& s, std::uint16_t at, std::uint16_t n, std::uint16_t source) {
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->standFor(s.ds.bytes, at, n, source);
}

void announceOpened(Session& s, std::uint16_t record, pc::RecordEnd before) {
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->opened(record, before);
}

void announceEnds(Session& s, std::uint16_t record, pc::RecordEnd end) {
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->ends(record, end);
}

void announceRemoving(Session& s, std::uint16_t first, std::uint16_t last) {
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->removing(first, last);
}

void writeBytes(Session& s, std::uint16_t at, const void* bytes, std::uint16_t n) {
    std::memcpy(&s.at(at), bytes, n);
    announceCleared(s, at, n);
}

void writeTyped(Session& s, std::uint16_t at, std::uint8_t ch) {
    s.at(at) = ch;
    if (pc::DataWatch* watch = s.ds.pc.dataWatch) watch->typed(s.ds.bytes, at, 1);
}

void writeStandIn(Session& s, std::uint16_t at, const void* bytes, std::uint16_t n, std::uint16_t source) {
    std::memcpy(&s.at(at), bytes, n);
    announceStandIn(s, at, n, source);
}

void blankBytes(Session& s, std::uint16_t address, std::uint16_t n) {
    std::memset(&s.at(address), blank, n);
    announceCleared(s, address, n);
}

// Example: width 80 and capacity 32000 give scratchBase 31919 and textLimit 31119; at least 44
// bytes stay above scratchBase, and the reserve is never under four records.
BufferLimits bufferLimits(int lineWidth, int textCapacity) {
    const int scratch = textCapacity - 1 - std::max(lineWidth, 44);
    const int reserve = std::max(2 * (textCapacity / lineWidth), 4 * lineWidth);
    return {scratch, scratch - reserve};
}

int linesThatLoad(int lineWidth, int textCapacity) {
    // With the numbers above, (31119 + 1) / 80 - 2 gives 387 lines.
    return (bufferLimits(lineWidth, textCapacity).textLimit + 1) / lineWidth - 2;  // START and END take two records
}

void computeBufferLimits(Session& s) {
    const BufferLimits limits = bufferLimits(s.lineWidth, s.textCapacity);
    s.scratchBase = s.textBase + limits.scratchBase;
    s.textLimit = s.textBase + limits.textLimit;
}

void requireRoom(Session& s, std::uint16_t n) {
    const int free = s.textLimit - s.textEnd;
    // A call that returns leaves at least one whole record free; textLimit at or below textEnd
    // fails at once.
    if (s.textLimit > s.textEnd && free >= s.lineWidth && n <= free) return;
    // The message depends on n alone: 80 in an 80-wide window gives the buffer-full message, 81
    // the smaller-block one.
    raiseError(s, n <= s.lineWidth ? msg::bufferFull : msg::trySmallerBlock);
}

void requireLine(Session& s) { requireRoom(s, s.lineWidth); }

void clearBlock(Session& s) { s.blockStart = s.blockEnd = noBlock; }

// A block ending before line is left alone; one starting after it shifts by a record; one holding
// line grows only if line is not its last record, shrinks at its end, or is cleared when line was
// its only record.
void adjustBlockForLine(Session& s, std::uint16_t line, LineChange change) {
    if (s.blockEnd == noBlock || s.blockEnd < line) return;
    const bool inserted = change == LineChange::insertedAfter;
    if (s.blockStart > line) {
        s.blockStart = inserted ? s.blockStart + s.lineWidth : s.blockStart - s.lineWidth;
        s.blockEnd = inserted ? s.blockEnd + s.lineWidth : s.blockEnd - s.lineWidth;
    } else if (inserted) {
        if (line < s.blockEnd) s.blockEnd += s.lineWidth;
    } else if (s.blockEnd - s.lineWidth >= s.blockStart) {
        s.blockEnd -= s.lineWidth;
    } else {
        clearBlock(s);
    }
}

}  // namespace editor
