#include "editor/text_image.h"

#include <algorithm>
#include <cstring>

#include "editor/guards.h"

namespace editor {

LinePosition lineOf(const Session& s, std::uint16_t address) {
    const std::uint16_t offset = address - s.textBase;
    return {offset / s.lineWidth, offset % s.lineWidth};
}

std::uint16_t recordStart(const Session& s, std::uint16_t address) {
    return address - (address - s.textBase) % s.lineWidth;
}

std::uint16_t moveRange(Session& s, std::uint16_t first, std::uint16_t last, std::uint16_t destination) {
    const std::uint16_t count = last - first + 1;
    if (destination <= first) {
        std::memmove(&s.at(destination), &s.at(first), count);
        return destination + count;
    }
    std::memmove(&s.at(destination - count + 1), &s.at(first), count);
    return destination - count;
}

void blankBytes(Session& s, std::uint16_t address, std::uint16_t n) {
    std::memset(&s.at(address), blank, n);
}

BufferLimits bufferLimits(int lineWidth, int textCapacity) {
    const int scratch = textCapacity - 1 - std::max(lineWidth, 44);
    const int reserve = std::max(2 * (textCapacity / lineWidth), 4 * lineWidth);
    return {scratch, scratch - reserve};
}

int linesThatLoad(int lineWidth, int textCapacity) {
    return (bufferLimits(lineWidth, textCapacity).textLimit + 1) / lineWidth - 2;  // START and END take two records
}

void computeBufferLimits(Session& s) {
    const BufferLimits limits = bufferLimits(s.lineWidth, s.textCapacity);
    s.scratchBase = s.textBase + limits.scratchBase;
    s.textLimit = s.textBase + limits.textLimit;
}

void requireRoom(Session& s, std::uint16_t n) {
    const int free = s.textLimit - s.textEnd;
    if (s.textLimit > s.textEnd && free >= s.lineWidth && n <= free) return;
    raiseError(s, n <= s.lineWidth ? msg::bufferFull : msg::trySmallerBlock);
}

void requireLine(Session& s) { requireRoom(s, s.lineWidth); }

void clearBlock(Session& s) { s.blockStart = s.blockEnd = noBlock; }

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
