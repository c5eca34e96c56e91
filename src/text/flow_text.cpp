#include <algorithm>

#include "editor/guards.h"
#include "editor/text_image.h"
#include "pc/text_bytes.h"
#include "text/text_conversion.h"

namespace text {

using editor::blank;
using editor::Session;

namespace {

using pc::bytes::carriageReturn, pc::bytes::lineFeed, pc::bytes::nul, pc::bytes::tab;

enum class Next { newLine, nextByte, stop };

void startRecord(Session& s) {
    s.flowRecord += s.lineWidth;
    editor::blankBytes(s, s.flowRecord, s.lineWidth);
    editor::announceEnds(s, s.flowRecord, pc::RecordEnd::lineEnd);  // the lines a reformat makes end where it ends them
}

// Output must stay one record below the unread stream, or below the caller's limit.
Next roomCheck(Session& s) {
    if (s.flowStop == 0) {
        if (s.flowWrite + s.lineWidth >= s.flowSource) editor::raiseError(s, editor::msg::bufferTooSmall);
        return Next::nextByte;
    }
    if (s.flowWrite + s.lineWidth < s.flowStop) return Next::nextByte;
    s.flowStoppedAt = s.flowStop;
    s.flowRecord = s.flowRestore;
    s.flowRestore = 0xFFFF;
    return Next::stop;
}

Next endOfText(Session& s) {
    if (s.flowCount == 0 && s.flowWrite - s.lineWidth > s.textBase) s.flowRecord -= s.lineWidth;
    return Next::stop;
}

Next lineEnd(Session& s) {
    const std::uint16_t carriageReturnAt = s.flowSource - 1;
    if (s.at(s.flowSource) == lineFeed) ++s.flowSource;
    if (!s.wrapMode) {
        // The blank after the line's text stands for its line end, while the record has one.
        if (s.flowWrite < s.flowRecord + s.lineWidth) editor::announceStandIn(s, s.flowWrite, 1, carriageReturnAt);
        return Next::newLine;
    }
    const std::uint8_t next = s.at(s.flowSource);
    if (next == carriageReturn) {  // an empty line follows
        if (s.paragraphMark) startRecord(s);
        s.paragraphMark = 0;
        return Next::newLine;
    }
    s.paragraphMark = 1;
    if (next == editor::formFeed || s.flowCount >= s.marginWidth) return Next::newLine;
    if (s.at(s.flowWrite - 1) == blank) return Next::nextByte;
    --s.flowSource;  // the line end is read again as one blank
    s.at(s.flowSource) = blank;
    editor::announceStandIn(s, s.flowSource, 1, carriageReturnAt);
    return Next::nextByte;
}

// A full line with flowing on: move the last word whole to the next line.
Next wrapFullLine(Session& s, std::uint8_t c) {
    if (c == blank) return Next::newLine;
    if (s.at(s.flowWrite - 1) == blank) {
        --s.flowSource;
        s.paragraphMark = 1;
        return Next::newLine;
    }
    std::uint16_t p = s.flowWrite;
    for (int n = 0; n < s.marginWidth; ++n) {
        --p;
        if (s.at(p) != blank) continue;
        editor::blankBytes(s, p + 1, s.flowWrite - p - 1);
        s.flowSource -= s.flowWrite - p;
        return Next::newLine;
    }
    --s.flowSource;  // a word longer than the line is broken at the margin
    s.paragraphMark = 1;
    return Next::newLine;
}

Next character(Session& s, std::uint8_t c) {
    if (s.wrapMode && c == blank && (s.at(s.flowSource) == blank || s.flowCount == 0)) return Next::nextByte;
    if (s.flowCount != s.marginWidth) {
        s.at(s.flowWrite) = c;
        editor::announceStandIn(s, s.flowWrite++, 1, s.flowSource - 1);
        ++s.flowCount;
        return Next::nextByte;
    }
    if (!s.wrapMode) {
        --s.flowSource;
        return Next::newLine;
    }
    return wrapFullLine(s, c);
}

// A tab jumps to the first stop right of the next write position, so that at
// least one blank always separates the text before it from the text after it. A
// stop that would take the line past its margin width ends the line instead.
// The line is full one column early after a tab.
Next tabStop(Session& s) {
    const int writeColumn = s.windowLeft + (s.flowWrite - s.flowRecord);
    for (int i = 0; i < s.tabCount; ++i) {
        const int stop = s.tabStops[i];
        if (stop <= writeColumn) continue;
        const int count = stop - s.windowLeft - s.marginIndent + 1;
        if (count > s.marginWidth) return Next::newLine;
        const std::uint16_t from = s.flowWrite;
        s.flowWrite = s.flowRecord + stop - s.windowLeft;
        s.flowCount = count;
        editor::announceStandIn(s, from, s.flowWrite - from, s.flowSource - 1);  // the blanks the tab became
        return Next::nextByte;
    }
    return character(s, blank);
}

// Writes at once the characters from the read position on that character()
// would write one by one (no line end, tab, end of text, blank to drop, full
// line or room check in their way), each standing for its source as there;
// returns how many. Only while the write position is below the read position,
// so no byte is read after a write has changed it.
int writePlainRun(Session& s) {
    if (s.flowWrite >= s.flowSource || s.flowCount == s.marginWidth) return 0;
    int most = s.flowSourceEnd - s.flowSource + 1;
    if (s.flowCount < s.marginWidth) most = std::min(most, s.marginWidth - s.flowCount);
    if (s.flowStop != 0) most = std::min(most, s.flowStop - s.lineWidth - s.flowWrite);
    const std::uint8_t* source = &s.at(s.flowSource);
    int n = 0;
    for (; n < most; ++n) {
        const std::uint8_t c = source[n];
        if (c <= carriageReturn && (c == nul || c == tab || c == lineFeed || c == carriageReturn)) break;
        if (c == blank && s.wrapMode && (s.at(s.flowSource + n + 1) == blank || s.flowCount + n == 0)) break;
    }
    if (n <= 0) return 0;
    editor::copyCharacters(s, s.flowWrite, s.flowSource, static_cast<std::uint16_t>(n));
    s.flowWrite += n;
    s.flowSource += n;
    s.flowCount += n;
    return n;
}

Next takeByte(Session& s) {
    if (roomCheck(s) == Next::stop) return Next::stop;
    if (writePlainRun(s) > 0) return Next::nextByte;
    const std::uint8_t c = s.at(s.flowSource++);
    switch (c) {
    case nul: return s.flowCount > 0 ? Next::stop : endOfText(s);
    case carriageReturn: return lineEnd(s);
    case lineFeed: return Next::newLine;
    case tab: return tabStop(s);
    default: return character(s, c);
    }
}

}  // namespace

void flowText(Session& s) {
    s.paragraphMark = 1;
    Next next = Next::newLine;
    while (next != Next::stop && s.flowSource <= s.flowSourceEnd) {
        if (next == Next::newLine) {
            startRecord(s);
            s.flowWrite = s.flowRecord + s.marginIndent;
            s.flowCount = 0;
        }
        next = takeByte(s);
    }
}

}  // namespace text
