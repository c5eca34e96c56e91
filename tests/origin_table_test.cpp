// The origin table keeps staged-text origins in two bytes and larger ones
// (pasted pieces) in a wide table beside them: whatever mix of origins is set,
// filled, moved and cleared, it answers as a plain table of origins would, and
// so do the runs kept of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "origins/origin_runs.h"
#include "origins/origin_table.h"

namespace {

// -1 stands for typed text. Origins from 1 << 30 upward are the pasted ones that need the wide
// table.
constexpr std::int32_t typed = -1, pasted = 1 << 30;

// The oracle: one plain int32 per cell, all typed at first, changed in step with the table under
// test.
class Reference {
public:
    std::vector<std::int32_t> cells = std::vector<std::int32_t>(origins::OriginTable::size, typed);
    // Copies through a temporary so overlapping ranges move as memmove would, whichever way they
    // overlap.
    void move(std::size_t to, std::size_t from, std::size_t n) {
        std::vector<std::int32_t> moved(cells.begin() + static_cast<std::ptrdiff_t>(from),
                                        cells.begin() + static_cast<std::ptrdiff_t>(from + n));
        std::copy(moved.begin(), moved.end(), cells.begin() + static_cast<std::ptrdiff_t>(to));
    }
};

TEST(OriginTable, AnswersAsAPlainTableWhateverTheMixOfOrigins) {
    // A fixed seed makes every failing round and step repeatable.
    std::mt19937 random(7);
    // Inclusive at both ends: upTo(4) returns 0 to 4.
    const auto upTo = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    const auto anOrigin = [&]() -> std::int32_t {
        switch (upTo(4)) {
        case 0: return typed;
        case 1: return pasted + static_cast<std::int32_t>(upTo(50));
        case 2: return 0xFFF0 + static_cast<std::int32_t>(upTo(30));  // about where two bytes end
        case 3: return origins::keyedOrigin;
        default: return static_cast<std::int32_t>(upTo(60000));
        }
    };
    for (int round = 0; round < 4; ++round) {
        origins::OriginTable table;
        Reference plain;
        // Even rounds turn pasted origins into typed ones, so the wide table is only exercised in
        // odd rounds.
        const bool withPastes = round % 2 == 1;
        for (int step = 0; step < 3000; ++step) {
            // at ≤ size − 600 and n ≤ 500, so at + n never runs past the table. The same holds for
            // the move's source below.
            const std::size_t at = upTo(origins::OriginTable::size - 600), n = upTo(500);
            std::int32_t origin = anOrigin();
            if (!withPastes && origin >= pasted) origin = typed;
            switch (upTo(5)) {
            case 0:
                table.set(at, origin);
                plain.cells[at] = origin;
                break;
            case 1:
                table.fill(at, n, origin);
                std::fill_n(plain.cells.begin() + static_cast<std::ptrdiff_t>(at), n, origin);
                break;
            case 2: {
                // A negative origin such as typed becomes 0, so the rising sequence starts at a
                // non-negative value.
                const std::int32_t first = origin < 0 ? 0 : origin;
                table.rising(at, n, first);
                std::iota(plain.cells.begin() + static_cast<std::ptrdiff_t>(at),
                          plain.cells.begin() + static_cast<std::ptrdiff_t>(at + n), first);
                break;
            }
            case 3: {
                const std::size_t from = upTo(origins::OriginTable::size - 600);
                table.move(at, from, n);
                plain.move(at, from, n);
                break;
            }
            // Counts cells from at that continue first, first + 1, and so on, up to n. For
            // example, cells 7, 8, 9, 3 with first 7 and n 4 give 3.
            case 4: {
                const std::int32_t first = plain.cells[at] < 0 ? 0 : plain.cells[at];
                std::size_t rises = 0;
                while (rises < n && plain.cells[at + rises] == first + static_cast<std::int32_t>(rises)) ++rises;
                ASSERT_EQ(table.risingFor(at, first, n), rises) << "round " << round << ", step " << step;
                break;
            }
            // upTo(5) can return 5, which lands here. The table is cleared only when a further
            // upTo(50) is 0, about one such step in 51.
            default:
                if (upTo(50) == 0) {
                    table.clear();
                    std::fill(plain.cells.begin(), plain.cells.end(), typed);
                }
            }
        }
        // Compares every cell, not just the touched ones, so writes that stray outside their range
        // are caught too.
        for (std::size_t at = 0; at < origins::OriginTable::size; ++at)
            ASSERT_EQ(table[at], plain.cells[at]) << "round " << round << ", offset " << at;
        // The same origins kept as runs, over a stretch of the table, answer alike.
        const std::size_t from = upTo(1000), to = origins::OriginTable::size - upTo(1000);
        // The runs cover a stretch [from, to) that starts within 1000 of the table's start and
        // ends within 1000 of its end.
        const origins::OriginRuns runs(table, from, to);
        for (std::size_t at = from; at < to; ++at) {
            ASSERT_EQ(runs[at], plain.cells[at]) << "round " << round << ", offset " << at;
            const std::int32_t first = plain.cells[at] < 0 ? 0 : plain.cells[at];
            // Capping at 90 and at the stretch's end keeps risingFor from reaching past to, where
            // the runs hold nothing.
            const std::size_t most = std::min<std::size_t>(to - at, 90);
            ASSERT_EQ(runs.risingFor(at, first, most), table.risingFor(at, first, most)) << "offset " << at;
        }
    }
}

}  // namespace
