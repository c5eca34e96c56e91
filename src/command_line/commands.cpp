#include "command_line/commands.h"

#include <algorithm>

#include "command_line/command_mode.h"
#include "editor/messages.h"
#include "editor/movement.h"
#include "editor/screen.h"

namespace command_line {

using editor::blank;
using editor::Session;

namespace {

constexpr int maxCountDigits = 5;

// A text byte and a pattern byte match when they are equal or differ only in bit 0x20.
bool matches(std::uint8_t text, std::uint8_t pattern) { return text == pattern || (text ^ pattern) == 0x20; }

// The view moves n lines; it stops at either end of the text, whatever n.
void moveView(Session& s, int direction, long n) {
    const long top = s.screenTop + direction * n * s.lineWidth;
    editor::viewFrom(s, static_cast<int>(std::clamp<long>(top, s.textBase, s.textEnd)));
}

// Shows the occurrence that starts at m: on the last text row, or on its own
// row when it lies within the first window; the marker moves onto it.
void showOccurrence(Session& s, std::uint16_t m) {
    const int line = (m - s.textBase) / s.lineWidth, column = (m - s.textBase) % s.lineWidth;
    const int r = std::min(line, s.textRows - 1);
    moveMarker(s, {s.windowTop + r, s.windowLeft + column});
    s.screenTop = s.textBase + (line - r) * s.lineWidth;
    s.screenBottom = s.screenTop + s.screenBytes - 1;
    editor::paintWindow(s);
}

// Finds the pattern from the byte after (direction +1) or before (-1) the text
// cursor, within the text lines; the rest of the pattern may run over record
// ends, START and END.
void find(Session& s, int direction, std::uint16_t pattern, int length) {
    const int start = editor::cellAddress(s, s.savedCursor.row, s.savedCursor.col) + direction;
    const int first = s.textBase + s.lineWidth, last = s.textEnd - s.lineWidth;
    auto occursAt = [&](int p) {  // p holds the pattern's first byte
        for (int i = 0; i < length; ++i)
            if (!matches(s.at(p + i), s.at(pattern + i))) return false;
        return true;
    };
    if (direction > 0) {
        for (int p = std::max(start, first); p <= last; ++p)
            if (occursAt(p)) return showOccurrence(s, p);
    } else {
        for (int p = std::min(start, last); p >= first; --p)  // p holds the pattern's last byte
            if (occursAt(p - length + 1)) return showOccurrence(s, p - length + 1);
    }
    editor::showMessage(s, editor::msg::notFound);
}

}  // namespace

void runCommand(Session& s) {
    const std::uint16_t record = s.scratchBase + 1;
    int at = 0;
    while (at < s.lineWidth && s.at(record + at) == blank) ++at;
    int end = s.lineWidth - 1;  // the argument ends at the record's last non-blank
    while (end >= at && s.at(record + end) == blank) --end;
    int direction = 1;
    if (at < s.lineWidth && s.at(record + at) == '-') {
        direction = -1;
        ++at;
    }
    const std::uint8_t kind = at < s.lineWidth ? s.at(record + at) : blank;
    if (kind == '/' && at < end) return find(s, direction, record + at + 1, end - at);
    const int digits = end - at + 1;
    const bool count =
        digits >= 1 && digits <= maxCountDigits &&
        std::all_of(&s.at(record + at), &s.at(record + end) + 1, [](std::uint8_t c) { return c >= '0' && c <= '9'; });
    if (!count) return editor::showMessage(s, editor::msg::notRecognized);
    long n = 0;
    for (int i = at; i <= end; ++i) n = n * 10 + (s.at(record + i) - '0');
    moveView(s, direction, n);
}

}  // namespace command_line
