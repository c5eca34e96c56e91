/*
 * Checks the text image, the block marks and the view against the rules every key must keep, and
 * gives the first rule broken as a message, or an empty string. The image is a run of
 * lineWidth-byte records from textBase to textEnd: a START record, at least one text line, and an
 * END record whose last byte is the image's only NUL. InvariantWatch runs the checks through the
 * SessionObserver hook before every key and keeps only the first fault, with the number of the key
 * wait it was found at.
 */
#include "key_loop/invariants.h"

#include <algorithm>
#include <cstring>

#include "editor/text_image.h"

namespace key_loop {

namespace {

bool isRecordStart(const editor::Session& s, std::uint16_t address) {
    return address >= s.textBase && (address - s.textBase) % s.lineWidth == 0;
}

std::string checkImage(const editor::Session& s) {
    const int lw = s.lineWidth;
    if ((s.textEnd - s.textBase + 1) % lw != 0) return "image is not a whole number of records";
    if (s.textEnd - s.textBase + 1 < 3 * lw) return "image holds no text line";
    if (std::memcmp(&s.at(s.textBase), editor::startMarker, static_cast<std::size_t>(std::min(lw, 19))) != 0)
        return "START record damaged";
    // The END record's first byte: with lineWidth 80, textBase 1000 and textEnd 1239 (three
    // records), this is 1239 - 80 + 1 = 1160.
    const std::uint16_t endRecord = s.textEnd - lw + 1;
    if (std::memcmp(&s.at(endRecord), editor::endMarker, static_cast<std::size_t>(std::min(lw - 1, 19))) != 0)
        return "END record damaged";
    if (std::memchr(&s.at(s.textBase), 0, static_cast<std::size_t>(s.textEnd - s.textBase)) != nullptr)
        return "NUL inside the image";
    if (s.at(s.textEnd) != 0) return "END record does not end in NUL";
    if (s.textEnd > s.textLimit + lw || s.textLimit + lw >= s.scratchBase) return "textEnd or textLimit out of bounds";
    return {};
}

std::string checkBlock(const editor::Session& s) {
    if (s.blockStart == editor::noBlock && s.blockEnd == editor::noBlock) return {};
    if (s.blockStart == editor::noBlock || s.blockEnd == editor::noBlock) return "half-set block";
    if (s.blockStart > s.blockEnd) return "block start after its end";
    if (!isRecordStart(s, s.blockStart) || !isRecordStart(s, s.blockEnd)) return "block bound not a record start";
    // Marks may lie only on text lines: neither the START record at textBase nor the END record
    // may be marked.
    if (s.blockStart <= s.textBase || s.blockEnd + s.lineWidth > s.textEnd) return "block outside the text lines";
    return {};
}

std::string checkView(const editor::Session& s, editor::Cursor cursor) {
    if (!isRecordStart(s, s.screenTop)) return "screenTop not a record start";
    if (s.screenTop > s.textEnd - s.lineWidth + 1) return "screenTop past the END line";
    if (s.commandMode && s.tabsMode) return "both command and TABS mode";
    if (s.commandMode || s.tabsMode) return cursor.row == s.commandRow ? "" : "cursor off the command row";
    if (cursor.row < s.windowTop || cursor.row > s.lastTextRow) return "cursor outside the text rows";
    const int line = s.screenTop + (cursor.row - s.windowTop) * s.lineWidth;
    if (line <= s.textBase || line >= s.textEnd - s.lineWidth + 1) return "cursor not on a text line";
    return {};
}

}  // namespace

std::string checkInvariants(const editor::Session& s, editor::Cursor cursor) {
    // All three checks run before any result is looked at, and the first fault in image, block,
    // view order is the one reported.
    for (const std::string& fault : {checkImage(s), checkBlock(s), checkView(s, cursor)})
        if (!fault.empty()) return fault;
    return {};
}

void InvariantWatch::beforeKey(const editor::Session& s, editor::Cursor cursor) {
    // The count goes up even after a fault is kept, so keyWaits() tells how many waits were seen.
    const int keyWait = keyWaits_++;
    if (violation_) return;
    if (std::string fault = checkInvariants(s, cursor); !fault.empty())
        violation_ = Violation{keyWait, std::move(fault)};
}

}  // namespace key_loop
