#include <gtest/gtest.h>

#include "merging/line_merge.h"

namespace {

using origins::KeptLines;
using origins::SavedText;

// A text whose lines are the file's as listed: fileLines[i] is the file line
// the text's line i is, or -1 for a line of the user's.
SavedText text(std::string bytes, std::vector<int> fileLines) {
    SavedText t{std::move(bytes), {}};
    for (std::size_t i = 0; i < fileLines.size(); ++i)
        if (fileLines[i] >= 0) t.kept.add(i, static_cast<std::size_t>(fileLines[i]));
    return t;
}

SavedText asRead(std::string bytes) {
    const std::size_t lines = origins::lineStarts(bytes).size() - 1;
    return {std::move(bytes), KeptLines::all(lines)};
}

TEST(LineMerge, ChangesApartMergeAndChangesThatMeetConflict) {
    const SavedText base = asRead("a\nb\nc\nd\ne\n");
    struct Case {
        const char* name;
        SavedText ours;
        std::string theirs;
        std::optional<std::string> merged;
        std::vector<std::size_t> conflictLines;
    } cases[] = {
        {"apart", text("A\nb\nc\nd\ne\n", {-1, 1, 2, 3, 4}), "a\nb\nc\nd\nE\n", "A\nb\nc\nd\nE\n", {}},
        {"lines added at the end",
         text("A\nb\nc\nd\ne\n", {-1, 1, 2, 3, 4}),
         "a\nb\nc\nd\ne\nf\ng\n",
         "A\nb\nc\nd\ne\nf\ng\n",
         {}},
        {"the user's lines added, theirs removed",
         text("a\nb\nnew\nc\nd\ne\n", {0, 1, -1, 2, 3, 4}),
         "a\nb\nc\nd\n",
         "a\nb\nnew\nc\nd\n",
         {}},
        {"the same line", text("a\nb\nC\nd\ne\n", {0, 1, -1, 3, 4}), "a\nb\nc!\nd\ne\n", std::nullopt, {3}},
        {"neighbouring lines", text("a\nB\nc\nd\ne\n", {0, -1, 2, 3, 4}), "a\nb\nC\nd\ne\n", std::nullopt, {2}},
        {"the same change on both sides",
         text("a\nb\nC\nd\ne\n", {0, 1, -1, 3, 4}),
         "a\nb\nC\nd\ne\n",
         "a\nb\nC\nd\ne\n",
         {}},
        {"two places", text("A\nb\nc\nd\nE\n", {-1, 1, 2, 3, -1}), "a!\nb\nc\nd\ne!\n", std::nullopt, {1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const merging::LineMerge merge = merging::mergeLines(base, c.ours, c.theirs);
        EXPECT_EQ(merge.merged, c.merged);
        EXPECT_EQ(merge.conflictLines, c.conflictLines);
        EXPECT_EQ(merge.conflicts, c.conflictLines.size());
    }
}

// The user's side comes from what the user did, not from the bytes: the same
// text merges one way when the user removed the second pair of lines and
// another when the first pair went, where a diff could not tell the two apart.
TEST(LineMerge, TheUsersSideIsWhatTheUserDidNotABestGuess) {
    const SavedText base = asRead("x\ny\nx\ny\n");
    const std::string theirs = "X\ny\nx\ny\n";
    EXPECT_EQ(merging::mergeLines(base, text("x\ny\n", {0, 1}), theirs).merged, "X\ny\n");
    EXPECT_FALSE(merging::mergeLines(base, text("x\ny\n", {2, 3}), theirs).merged);
}

// Bytes come through as each side had them: CR LF line ends, a last line
// without one, bytes that are no text; a line typed before the last save and
// left alone since is the base's line.
TEST(LineMerge, KeepsEveryLinesBytes) {
    const std::string bin("b\0\xff\r\n", 5);
    EXPECT_EQ(merging::mergeLines(asRead("a\r\n" + bin + "c\r\nd"), text("A\r\n" + bin + "c\r\nd", {-1, 1, 2, 3}),
                                  "a\r\n" + bin + "c\r\nD")
                  .merged,
              "A\r\n" + bin + "c\r\nD");
    const SavedText saved = text("a\ntyped\nc\nd\n", {0, -1, 2, 3});
    EXPECT_EQ(merging::mergeLines(saved, text("a\ntyped\nc\nD\n", {0, -1, 2, -1}), "a\ntyped\nC\nd\n").merged,
              std::nullopt)
        << "neighbours";
    EXPECT_EQ(merging::mergeLines(saved, text("A\ntyped\nc\nd\n", {-1, -1, 2, 3}), "a\ntyped\nc\nD\n").merged,
              "A\ntyped\nc\nD\n");
    // A last line without an end that another line would follow conflicts rather than join the two.
    EXPECT_FALSE(merging::mergeLines(asRead("a\nb"), text("a\nb\nc", {0, -1, -1}), "a!\nb").merged);
}

TEST(LineMerge, TheUsersLinesAreFoundInTheMerge) {
    const merging::LineMerge merge =
        merging::mergeLines(asRead("a\nb\nc\n"), text("a\nb\nC\n", {0, 1, -1}), "new\nnew\na\nb\nc\n");
    ASSERT_EQ(merge.merged, "new\nnew\na\nb\nC\n");
    EXPECT_EQ(merge.mergedLineOf(0), 2u);
    EXPECT_EQ(merge.mergedLineOf(2), 4u);
}

}  // namespace
