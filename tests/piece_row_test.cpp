// The runs a record's pieces are kept in give back every piece as it was put
// in, and two rows are equal exactly when their pieces are.
#include <gtest/gtest.h>

#include <vector>

#include "origins/piece_row.h"

namespace {

origins::PieceRow rowOf(const std::vector<std::int32_t>& pieces) {
    origins::PieceRow row;
    for (std::int32_t p : pieces) row.push_back(p);
    return row;
}

TEST(PieceRow, GivesBackEachPieceAndComparesByPieces) {
    const std::vector<std::vector<std::int32_t>> cases = {
        {},
        {7},
        {-1, -1, -1},
        {4, 5, 6, 7, -1, -1},              // text, then the blanks after it
        {3, 3, 3, 3, 4, 5, 5, 6},          // tabs' blanks stand for one piece each
        {-1, 0, 1, 2},                     // typed before the file's first piece
        {10, 12, 14, 9, 8, 8, 9, 10, -1},  // neither rising by one nor staying
        {5, 6, 6, 7, 7, 7, 8, 100, 101, -1, 0},
    };
    for (const auto& pieces : cases) {
        const origins::PieceRow row = rowOf(pieces);
        ASSERT_EQ(row.size(), pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(row[i], pieces[i]) << testing::PrintToString(pieces) << i;
        EXPECT_EQ(std::vector<std::int32_t>(row.begin(), row.end()), pieces);
        for (const auto& other : cases)
            EXPECT_EQ(row == rowOf(other), pieces == other) << testing::PrintToString(pieces);
    }
}

// Pieces rising by one, put in at once, make the row their push_backs make.
TEST(PieceRow, RisingPiecesAtOnceAsOneByOne) {
    const std::vector<std::vector<std::int32_t>> before = {{}, {4}, {3, 4}, {4, 4}, {-1, -1}, {9, 8}, {2, 3, 9}};
    for (const auto& prefix : before) {
        for (const std::int32_t first : {-1, 0, 4, 5, 10}) {
            for (const std::size_t n : {1u, 2u, 3u, 7u}) {
                origins::PieceRow atOnce = rowOf(prefix);
                atOnce.pushRising(first, n);
                std::vector<std::int32_t> pieces = prefix;
                for (std::size_t k = 0; k < n; ++k) pieces.push_back(first + static_cast<std::int32_t>(k));
                EXPECT_EQ(atOnce, rowOf(pieces)) << testing::PrintToString(pieces);
                EXPECT_EQ(std::vector<std::int32_t>(atOnce.begin(), atOnce.end()), pieces);
            }
        }
    }
}

}  // namespace
