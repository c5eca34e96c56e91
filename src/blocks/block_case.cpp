#include "blocks/block_case.h"

#include "blocks/line_blocks.h"
#include "editor/guards.h"

namespace blocks {

using editor::Cursor;
using editor::Session;

namespace {

// Every byte of the block's records, margin zones and page-mark lines included,
// in the letter range from gets bit 0x20 set (small) or cleared (capital). Only
// the cursor's own line is checked for a page mark.
Cursor changeBlockCase(Session& s, Cursor cursor, std::uint8_t from, bool small) {
    editor::pageMarkGuard(s);
    requireBlock(s);
    editor::markModified(s, cursor);
    for (int p = s.blockStart; p < s.blockStart + blockBytes(s); ++p) {
        const std::uint8_t c = s.at(p);
        if (c >= from && c < from + 26) s.at(p) = small ? c | 0x20 : c & ~0x20;
    }
    return unmarkBlock(s, cursor);
}

}  // namespace

Cursor smallLetters(Session& s, Cursor cursor) { return changeBlockCase(s, cursor, 'A', true); }

Cursor capitalLetters(Session& s, Cursor cursor) { return changeBlockCase(s, cursor, 'a', false); }

}  // namespace blocks
