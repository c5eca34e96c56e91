// A file too big for the editor, cut into sections at line ends: every byte
// kept, each section's staged text as if its bytes were a file of their own
// (also where the whole file's editor bytes are never made), and the file's
// text put together again from the sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "editing/sectioned_file.h"
#include "editing/sections.h"
#include "editing/unedited_filing.h"
#include "origins/kept_lines.h"
#include "staging/text_form.h"
#include "startup/invocation.h"
#include "support.h"

namespace {

using staging::Encoding;

// Editor line width in columns for every cut here; at 20 columns the 2000-byte line below counts
// as 100 editor lines (2000 / 20), as its case name says.
constexpr int width = 20;
// Limits this small make even a few dozen bytes span several sections, so every case cuts more
// than once.
constexpr editing::SectionLimits small{4, 60};  // four editor lines or 60 bytes a section

editing::SectionIndex section(std::size_t n) { return {n}; }

// Gives an empty string when times is zero or negative, since the loop never runs.
std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// Stages the bytes as a file named "f". A heldUpTo of 0 gives a staged text that keeps no editor
// bytes unless the input is empty, as checked below; the SIZE_MAX default keeps them.
staging::StagedText staged(const std::string& bytes, Encoding encoding = Encoding::automatic,
                           std::size_t heldUpTo = SIZE_MAX) {
    return staging::stageText("f", bytes, encoding, std::nullopt, false, 0, 0, heldUpTo);
}

// For each case, the sections must tile the pieces with no gap or overlap. Every section but the
// last must end on a line end. The raw slices must join back to the file. Each section's part must
// equal staging its bytes alone, byte by byte and piece by piece.
TEST(Sections, CutAtLineEndsKeepingEveryByte) {
    struct Case {
        std::string what, bytes;
        // Only the code page 437 case sets this; the rest leave detection to staging.
        Encoding encoding = Encoding::automatic;
    } cases[] = {
        {"CR LF line ends", repeated("line\r\n", 15)},
        {"LF line ends", repeated("line\n", 15)},
        {"CR line ends", repeated("line\r", 15)},
        {"mixed line ends", repeated("a\r\nb\nc\r", 6)},
        {"no final line end", repeated("line\n", 9) + "last"},
        {"a ^Z tail", repeated("line\r\n", 9) + "\x1A\x1A\x1A"},
        {"a byte-order mark", "\xEF\xBB\xBF" + repeated("l\xC3\xA9ne\n", 12)},
        {"a line longer than a section", "a\n" + std::string(150, 'x') + "\nb\nc\n"},
        {"a line of 100 editor lines", std::string(2000, 'y') + "\n" + repeated("z\n", 5)},
        {"code page 437 bytes", repeated("\x82t\xE9\n", 10), Encoding::cp437},
        {"tabs and form feeds", repeated("\tx\f\x07\n", 10)},
        {"one short line", "only\n"},
        {"nothing", ""},
    };
    // The whole table runs twice. The second pass has heldUpTo 0, so part() must build each
    // section's editor bytes from the file's raw bytes, because the whole never made them.
    for (const std::size_t heldUpTo : {SIZE_MAX, std::size_t{0}})
        for (const Case& c : cases) {
            SCOPED_TRACE(heldUpTo == 0 ? "its bytes not held" : "its bytes held");
            const staging::StagedText whole = staged(c.bytes, c.encoding, heldUpTo);
            // An empty file reports holding bytes either way, since there is nothing to hold.
            EXPECT_EQ(whole.holdsBytes(), heldUpTo != 0 || c.bytes.empty()) << c.what;
            const std::vector<editing::SectionBounds> sections = editing::cutIntoSections(whole, width, small);
            // Even the empty file must give at least one section.
            ASSERT_FALSE(sections.empty()) << c.what;
            std::string joined, joinedEditorBytes;
            for (std::size_t i = 0; i < sections.size(); ++i) {
                const editing::SectionBounds b = sections[i];
                // The first section starts at piece 0 and each later one at the previous end
                // piece, so no piece is skipped or counted twice.
                EXPECT_EQ(b.firstPiece, i == 0 ? 0 : sections[i - 1].endPiece) << c.what;
                // Only the last section may stop mid-line, as in the "no final line end" case,
                // whose tail "last" has no line end.
                if (i + 1 < sections.size()) {
                    EXPECT_TRUE(whole.piece(b.endPiece - 1).lineEnd) << c.what << " section " << i;
                }
                // sectionBytes slices the file's own bytes rather than the editor's, so the join
                // below must give back the ^Z tail and the byte-order mark unchanged.
                const std::string bytes(editing::sectionBytes(c.bytes, whole, b));
                joined += bytes;
                // The section's staged text is what staging its bytes alone gives.
                const staging::StagedText alone = staging::stageText(
                    "f", bytes, whole.charset() == staging::Charset::utf8 ? Encoding::utf8 : Encoding::cp437,
                    whole.lineEnds, false);
                // Passing c.bytes as the raw source is what lets part() work in the pass where
                // whole holds no editor bytes.
                const staging::StagedText cut = whole.part(b.firstPiece, b.endPiece, c.bytes);
                EXPECT_EQ(cut.bytes, alone.bytes) << c.what << " section " << i;
                joinedEditorBytes += cut.bytes;
                // The offset-to-piece mapping must agree at every byte, not just the totals.
                for (std::size_t at = 0; at < cut.bytes.size(); ++at)
                    EXPECT_EQ(cut.pieceOf(at), alone.pieceOf(at)) << c.what << " section " << i << " byte " << at;
                EXPECT_EQ(cut.byteOrderMark, alone.byteOrderMark) << c.what << " section " << i;
                ASSERT_EQ(cut.pieceCount(), alone.pieceCount()) << c.what << " section " << i;
                for (std::size_t p = 0; p < cut.pieceCount(); ++p) {
                    const staging::Piece got = cut.piece(p), wanted = alone.piece(p);
                    EXPECT_EQ(std::tuple(got.begin, got.length, got.shown, got.lineEnd),
                              std::tuple(wanted.begin, wanted.length, wanted.shown, wanted.lineEnd))
                        << c.what << " section " << i << " piece " << p;
                }
                // Per the line-count test below, a lone CR, a lone LF and a CR LF each end one
                // line, and a tail with no line end counts as a line.
                EXPECT_EQ(editing::linesOf(whole, b), origins::lineCount(bytes)) << c.what << " section " << i;
            }
            EXPECT_EQ(joined, c.bytes) << c.what;
            // Editor bytes can be compared only in the pass that holds them.
            if (whole.holdsBytes()) { EXPECT_EQ(joinedEditorBytes, whole.bytes) << c.what; }
            // size() still reports the editor length when the bytes were never made, so the
            // sections' sizes must add up to it.
            EXPECT_EQ(joinedEditorBytes.size(), whole.size()) << c.what;
        }
}

// Every section keeps within the limits, unless it is one line too long for them.
TEST(Sections, KeepWithinTheirLimits) {
    // Seven short lines, then one 90-byte line, then nine 20-byte lines. The 90-byte line alone is
    // over the 60-byte limit and spans 5 editor lines at width 20 (90 / 20, rounded up), so it
    // must stand as a one-line section.
    const std::string bytes =
        repeated("short\n", 7) + std::string(90, 'l') + "\n" + repeated("0123456789012345678\n", 9);
    const staging::StagedText whole = staged(bytes);
    for (const editing::SectionBounds b : editing::cutIntoSections(whole, width, small)) {
        const staging::StagedText cut = whole.part(b.firstPiece, b.endPiece, bytes);
        const std::size_t lines = editing::linesOf(whole, b);
        // A one-line section is excused from both limits; any longer section must keep within
        // both.
        EXPECT_TRUE(lines == 1 || (lines <= small.lines && cut.bytes.size() <= small.bytes)) << cut.bytes;
        EXPECT_GT(lines, 0u);
    }
}

// Only the first section holds the byte-order mark, which fileForm puts back.
// ched FILE opens a text it surely holds without running the editor first:
// the last text of each shape that passes for surely held, grown a line at a
// time, is one the editor files.
TEST(Sections, ATextSurelyHeldIsOneTheEditorHolds) {
    // Two window rectangles give two different line widths for surelyHeld and the editor.
    const startup::WindowRect windows[] = {{0, 0, 24, 79}, {0, 0, 5, 19}};
    const std::string lines[] = {"",
                                 "short",
                                 std::string(70, 'x'),
                                 std::string(78, 'y'),
                                 std::string(79, 'z'),
                                 std::string(200, 'w'),
                                 "a\tb\tc\td",
                                 "\t\t\t\t\t\t\t\t\t\tx"};
    for (const startup::WindowRect& window : windows) {
        const editor::SessionArgs args = startup::sessionArgsFor(test::optionWord(), window);
        // Both window edges are inclusive columns, hence the +1.
        const int lineWidth = args.windowRight - args.windowLeft + 1;
        for (const std::string& line : lines) {
            std::string text;
            while (editing::surelyHeld(text + line + "\r\n", lineWidth, 0)) text += line + "\r\n";
            EXPECT_TRUE(editing::UneditedFiling(args)(text)) << lineWidth << " wide, lines of " << line.size();
        }
    }
    // The third argument is the flow. Any nonzero flow is refused, even for a one-line text.
    EXPECT_FALSE(editing::surelyHeld("a\r\n", 78, 1)) << "a flow that reflows paragraphs at the load";
    EXPECT_FALSE(editing::surelyHeld("a\r\n\f\a\r\nb\r\n", 78, 0)) << "a page mark, which the load makes longer";
}

TEST(Sections, OnlyTheFirstHoldsTheByteOrderMark) {
    const std::string bytes = "\xEF\xBB\xBF" + repeated("line\n", 12);
    const staging::StagedText whole = staged(bytes);
    const std::vector<editing::SectionBounds> sections = editing::cutIntoSections(whole, width, small);
    ASSERT_GT(sections.size(), 1u);
    // fileForm of the first section puts the mark back ahead of the new text.
    EXPECT_TRUE(staging::fileForm("a\r\n", whole.part(sections[0].firstPiece, sections[0].endPiece, bytes))
                    .starts_with("\xEF\xBB\xBF"));
    // The second section gets no mark. Its CR LF comes out as LF, the line end the file uses.
    EXPECT_EQ(staging::fileForm("a\r\n", whole.part(sections[1].firstPiece, sections[1].endPiece, bytes)), "a\n");
}

TEST(SectionedFile, PutsTheFileTogetherFromTheSections) {
    // Twelve 5-byte lines give 60 bytes; at four lines a section that makes three sections.
    const std::string bytes = repeated("line\n", 12);  // three sections of four lines
    const staging::StagedText whole = staged(bytes);
    editing::SectionedFile file(bytes, whole, editing::cutIntoSections(whole, width, small));
    ASSERT_EQ(file.count(), 3u);
    // Handing section 1 its own original bytes must rebuild the file exactly.
    EXPECT_EQ(file.wholeWith(section(1), {std::string(file.original(section(1))), {}}).bytes.joined(), bytes);
    // The range is 1-based and counts the whole file.
    EXPECT_EQ(file.where(section(1)), "lines 5-8 of 12");
    EXPECT_FALSE(file.othersChanged(section(0)));

    file.keep(section(0), {"new\nlines\nhere\nnow\nand\nmore\n", {}});  // two lines more
    EXPECT_EQ(file.wholeWith(section(2), {"end\n", {}}).bytes.joined(),
              "new\nlines\nhere\nnow\nand\nmore\n" + repeated("line\n", 4) + "end\n");
    EXPECT_EQ(file.where(section(1)), "lines 7-10 of 14");
    EXPECT_EQ(file.sectionOfLine(6), section(0));
    EXPECT_EQ(file.sectionOfLine(7), section(1));
    EXPECT_EQ(file.sectionOfLine(1000), section(2));
    // Only a section other than the one asked about counts, so section 0's own change does not
    // count against section 0.
    EXPECT_TRUE(file.othersChanged(section(1)));
    EXPECT_FALSE(file.othersChanged(section(0)));

    // After the save, section 0's kept text is the saved state, and nothing else counts as changed
    // for section 2.
    file.markSaved(section(1), {"x\n", {}});
    EXPECT_FALSE(file.othersChanged(section(2)));
    file.keep(section(0),
              {std::string(file.original(section(0))), {}});  // back to the file's bytes: changed since the save
    // othersChanged compares a section with its last saved state, not with the file's bytes, so
    // going back to the original still counts as a change.
    EXPECT_TRUE(file.othersChanged(section(2)));
}

TEST(SectionedFile, CountsLinesAsTheFileEndsThem) {
    struct Case {
        std::string bytes;
        std::size_t lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\r\nb", 2}, {"a\rb\r", 2}, {"\n\n\r\n\r", 4}};
    for (const Case& c : cases) EXPECT_EQ(origins::lineCount(c.bytes), c.lines) << c.bytes;
    EXPECT_EQ(editing::withCommas(2000), "2,000");
    EXPECT_EQ(editing::withCommas(1234567), "1,234,567");
    EXPECT_EQ(editing::withCommas(999), "999");
}

}  // namespace
