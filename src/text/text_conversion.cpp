#include "text/text_conversion.h"

#include <algorithm>
#include <cstring>

#include "editor/guards.h"
#include "editor/text_image.h"
#include "pc/text_bytes.h"
#include "ruler/ruler.h"

namespace text {

using editor::blank;
using editor::formFeed;
using editor::Session;

namespace {

using pc::bytes::bell, pc::bytes::carriageReturn, pc::bytes::lineFeed;
constexpr int markTextLength = 19;  // the marker text after the form feed
constexpr int kindOffset = 6;       // "A" there marks an automatic mark

void writeMarker(Session& s, std::uint16_t record, const char* marker, int length) {
    editor::blankBytes(s, record, s.lineWidth);
    editor::writeBytes(s, record, marker, static_cast<std::uint16_t>(std::min(length, 19)));
}

// Letters in either case: Alt-S and Alt-T change the letters of mark lines too.
std::uint8_t capital(std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// How many bytes from p on (at most available) match the start of the mark's text after its form feed.
int textMatched(const Session& s, std::uint16_t p, int available, const char* mark) {
    int n = 0;
    while (n < available && n < markTextLength && capital(s.at(p + n)) == static_cast<std::uint8_t>(mark[n + 1])) ++n;
    return n;
}

bool blanksFrom(const Session& s, int p, int last) {
    for (; p <= last; ++p)
        if (s.at(p) != blank) return false;
    return true;
}

// True when the form feed at p is a page mark: after it its record holds a start
// of a mark's text (empty, all of it, at least "....", or cut at the record's
// end) and then only blanks. A form feed followed by other text was typed as a
// character and is exported with the text after it.
bool isPageMark(const Session& s, std::uint16_t p) {
    const std::uint16_t last = editor::recordStart(s, p) + s.lineLast;
    const int available = last - p;
    const int matched = std::max(textMatched(s, p + 1, available, userPageMarkText),
                                 textMatched(s, p + 1, available, autoPageMarkText));
    if (!blanksFrom(s, p + 1 + matched, last)) return false;
    return matched == 0 || matched >= 4 || matched == available;
}

bool isAutomaticMark(const Session& s, std::uint16_t p) {
    return p + kindOffset <= editor::recordStart(s, p) + s.lineLast && capital(s.at(p + kindOffset)) == 'A';
}

void preparePageMarks(Session& s) {
    for (std::uint16_t record = s.textBase; record < s.textEnd; record += s.lineWidth) {
        const std::string prepared = preparedRecord(s, record);
        for (int i = 0; i < s.lineWidth; ++i) {
            if (static_cast<std::uint8_t>(prepared[i]) != s.at(record + i))
                editor::writeBytes(s, record + i, &prepared[i], 1);
        }
    }
}

std::string_view recordBytes(const Session& s, std::uint16_t record) {
    return {reinterpret_cast<const char*>(&s.at(record)), static_cast<std::size_t>(s.lineWidth)};
}

}  // namespace

RecordFiling filingOf(std::string_view prepared) {
    const bool markShape = !prepared.empty() && prepared[0] == formFeed &&
                           (prepared.size() < 3 || prepared.find_first_not_of(blank, 2) == std::string_view::npos);
    if (markShape && prepared.size() > 1 && prepared[1] == bell) return {RecordKind::userMark, 0, "\f\a"};
    if (markShape && (prepared.size() == 1 || prepared[1] == blank)) return {RecordKind::automaticMark, 0, "\f"};
    const std::size_t last = prepared.find_last_not_of(blank);
    return {RecordKind::line, last == std::string_view::npos ? 0 : last + 1, "\r\n"};
}

std::string filedRecord(std::string_view prepared) {
    const RecordFiling filing = filingOf(prepared);
    return std::string(prepared.substr(0, filing.kept)) + std::string(filing.after);
}

bool isAutoMarkRecord(const Session& s, std::uint16_t record) {
    if (s.at(record) != formFeed) return false;
    const int matched = textMatched(s, record + 1, s.lineLast, autoPageMarkText);
    return matched == std::min<int>(s.lineLast, markTextLength) &&
           blanksFrom(s, record + 1 + matched, record + s.lineLast);
}

std::string preparedRecord(const Session& s, std::uint16_t record) {
    const std::uint8_t* first = &s.at(record);
    const std::uint8_t* end = first + s.lineWidth;
    std::string bytes(reinterpret_cast<const char*>(first), s.lineWidth);
    // A page mark starts with a form feed: only those are looked at.
    auto nextFeed = [&](const std::uint8_t* from) {
        return static_cast<const std::uint8_t*>(std::memchr(from, formFeed, static_cast<std::size_t>(end - from)));
    };
    for (const std::uint8_t* feed = nextFeed(first); feed != nullptr; feed = nextFeed(feed + 1)) {
        const auto at = static_cast<int>(feed - first);
        if (!isPageMark(s, record + at)) continue;
        const bool automatic = isAutomaticMark(s, record + at);
        for (int i = 1; i <= markTextLength && at + i < s.lineWidth; ++i)
            bytes[static_cast<std::size_t>(at + i)] = static_cast<char>((i == 1 && !automatic) ? bell : blank);
    }
    return bytes;
}

std::uint16_t expandPageMarks(Session& s, std::uint16_t end) {
    std::uint16_t p = s.textBase;
    while (p < end) {
        const std::uint8_t* from = &s.at(p);
        const auto* feed = static_cast<const std::uint8_t*>(std::memchr(from, formFeed, end - p));
        if (feed == nullptr) break;
        p = static_cast<std::uint16_t>(p + (feed - from));
        if (s.at(p + 1) == bell) {
            if (end + markTextLength > s.scratchBase) editor::raiseError(s, editor::msg::bufferTooSmall);
            editor::moveRange(s, p + 2, end, end + markTextLength);
            // The marker text stands for the mark's BEL: written while the BEL is still there to stand for.
            editor::writeStandIn(s, p + 2, userPageMarkText + 2, markTextLength - 1, p + 1);
            editor::writeStandIn(s, p + 1, userPageMarkText + 1, 1, p + 2);
            s.at(p + 1 + markTextLength) = lineFeed;
            end += markTextLength;
            p += 2 + markTextLength;
        } else {
            editor::moveRange(s, p + 1, end, p);
            --end;
        }
    }
    return end;
}

bool importText(Session& s) {
    const auto* start = &s.at(s.textBase);
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(start, 0, s.textCapacity));
    std::uint16_t end = s.textBase + (nul ? nul - start : s.textCapacity - 1);
    const bool empty = end == s.textBase;
    editor::announceLoaded(s, end - s.textBase);
    if (empty) {
        s.enterMode = 1;
    } else {
        end = expandPageMarks(s, end);
    }
    // Moved up against scratchBase, the text must not reach below the buffer.
    if (end - s.textBase > s.scratchBase - s.textBase) editor::raiseError(s, editor::msg::bufferTooSmall);
    editor::moveRange(s, s.textBase, end, s.scratchBase);
    s.flowSource = s.scratchBase - (end - s.textBase);
    s.flowSourceEnd = s.scratchBase;
    writeMarker(s, s.textBase, editor::startMarker, s.lineWidth);
    s.flowRecord = s.textBase;
    s.flowStop = 0;
    flowText(s);
    s.flowRecord += s.lineWidth;
    writeMarker(s, s.flowRecord, editor::endMarker, s.lineWidth - 1);
    s.textEnd = s.flowRecord + s.lineLast;
    s.at(s.textEnd) = 0;
    return empty;
}

std::uint16_t exportText(Session& s) {
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    preparePageMarks(s);
    s.scratchBase += s.lineWidth;
    const std::uint16_t firstLine = s.textBase + s.lineWidth;
    const std::uint16_t lastByte = s.textEnd - s.lineWidth;
    std::uint16_t record = editor::moveRange(s, firstLine, lastByte, s.scratchBase) + 1;
    std::uint16_t out = s.textBase;
    for (; record < s.scratchBase; record += s.lineWidth) {
        const RecordFiling filing = filingOf(recordBytes(s, record));
        editor::copyBytes(s, out, record, static_cast<std::uint16_t>(filing.kept));
        out += filing.kept;
        for (const char c : filing.after) s.at(out++) = static_cast<std::uint8_t>(c);
        if (out > record + s.lineWidth) editor::raiseError(s, editor::msg::bufferTooSmall);
    }
    return out - s.textBase;
}

}  // namespace text
