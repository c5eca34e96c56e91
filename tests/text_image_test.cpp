// The byte mover, the free-space rule and the block bounds.
#include <gtest/gtest.h>

#include "editor/text_image.h"
#include "key_loop/key_loop.h"
#include "support.h"

namespace {

// moveRange takes an inclusive range: base+2..base+4 is the three bytes cde, and moving it down
// makes the destination their first byte while base+3 onward keeps its old bytes.
TEST(TextImage, MoveRangeDirectionsAndResults) {
    test::SessionBench bench("", 20);
    editor::Session& s = bench.s;
    const std::uint16_t base = 0x8000;
    auto put = [&](const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            s.at(static_cast<std::uint16_t>(base + i)) = static_cast<std::uint8_t>(text[i]);
    };
    auto get = [&](int n) {
        return std::string(reinterpret_cast<const char*>(&s.at(base)), static_cast<std::size_t>(n));
    };
    put("abcdefgh");
    // With the destination equal to the start nothing moves, and the result base+5 is one past the
    // range's end.
    EXPECT_EQ(editor::moveRange(s, base + 2, base + 4, base + 2), base + 5);  // onto itself
    EXPECT_EQ(editor::moveRange(s, base + 2, base + 4, base), base + 3);      // down: names the new start
    EXPECT_EQ(get(8), "cdedefgh");
    put("abcdefgh");
    // Moving up makes the destination the last byte: abc lands on base+2..base+4, and the result
    // base+1 is the byte just before it.
    EXPECT_EQ(editor::moveRange(s, base, base + 2, base + 4), base + 1);  // up: names the new end
    EXPECT_EQ(get(8), "ababcfgh");                                        // the old first bytes stay below
    EXPECT_EQ(editor::moveRange(s, base + 3, base + 2, base), base);      // an empty range moves nothing
}

TEST(TextImage, FreeSpaceRule) {
    test::SessionBench bench("", 20);
    editor::Session& s = bench.s;
    const std::uint16_t end = s.textEnd;
    // Each call sets textLimit afresh, so the free space is exactly limitAbove bytes above textEnd
    // whatever earlier calls did; a refusal's message is returned rather than thrown on.
    auto refusal = [&](std::uint16_t limitAbove, std::uint16_t n) -> std::string {
        s.textLimit = static_cast<std::uint16_t>(end + limitAbove);
        try {
            editor::requireRoom(s, n);
        } catch (const editor::RaisedError& e) { return e.message; }
        return "granted";
    };
    EXPECT_EQ(refusal(40, 20), "granted");
    EXPECT_EQ(refusal(40, 40), "granted");
    EXPECT_EQ(refusal(40, 41), "Try smaller block  ");
    // With 19 bytes free, under one 20-byte record, even 1 byte is refused as full, yet 21 bytes,
    // more than is free, gets the smaller-block message; with 0 free, a request of exactly one
    // record is still refused as full.
    EXPECT_EQ(refusal(19, 1), "BUFFER is full.....");  // under one record free, every request fails
    EXPECT_EQ(refusal(19, 21), "Try smaller block  ");
    EXPECT_EQ(refusal(0, 20), "BUFFER is full.....");
}

TEST(TextImage, BufferLimitsForTheWindowWidth) {
    test::SessionBench wide("", 78);
    EXPECT_EQ(wide.s.scratchBase - wide.s.textBase, 60421);
    EXPECT_EQ(wide.s.textLimit - wide.s.textBase, 58871 - 78);  // lowered by one record after the load
    // At width 18 the capacity reaches 45 bytes past scratchBase.
    test::SessionBench narrow("", 18);
    EXPECT_EQ(narrow.s.textBase + narrow.s.textCapacity - narrow.s.scratchBase, 45);
}

TEST(TextImage, BlockBoundsFollowSingleLineChanges) {
    const int w = 20;
    struct Case {
        int first, last;  // block lines
        int line;         // the line inserted after, or deleted
        editor::LineChange change;
        int newFirst, newLast;  // 0, 0 = no block
    };
    using enum editor::LineChange;
    // An insert before the block shifts it and one after its first line grows it, but one after
    // its last line falls outside; deleting the first line keeps blockStart, as the next record
    // moves up into it, and pulls the end in by one; deleting a one-line block clears both bounds.
    for (const Case& c : {Case{3, 5, 2, insertedAfter, 4, 6},
                          {3, 5, 3, insertedAfter, 3, 6},
                          {3, 5, 5, insertedAfter, 3, 5},
                          {3, 5, 6, insertedAfter, 3, 5},
                          {3, 5, 2, deleted, 2, 4},
                          {3, 5, 3, deleted, 3, 4},
                          {3, 5, 5, deleted, 3, 4},
                          {4, 4, 4, deleted, 0, 0},
                          {4, 4, 7, deleted, 4, 4}}) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " @" + std::to_string(c.line));
        test::SessionBench bench("", w);
        editor::Session& s = bench.s;
        // Line n is the record n*w bytes above textBase, so the bounds and the changed line are
        // all record start addresses.
        auto record = [&](int line) { return static_cast<std::uint16_t>(s.textBase + line * w); };
        s.blockStart = record(c.first);
        s.blockEnd = record(c.last);
        editor::adjustBlockForLine(s, record(c.line), c.change);
        // A newFirst of 0 stands for no block, so it decides both checks.
        EXPECT_EQ(s.blockStart, c.newFirst ? record(c.newFirst) : editor::noBlock);
        EXPECT_EQ(s.blockEnd, c.newFirst ? record(c.newLast) : editor::noBlock);
    }
}

}  // namespace
