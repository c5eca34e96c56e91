/*
 * Splits the cells [from, to) of an OriginTable into runs, each either rising by one per cell or
 * repeating one value. risingFor then walks whole runs to measure how far a rise goes, instead of
 * reading every cell.
 */
#include "origins/origin_runs.h"

#include <algorithm>

namespace origins {

OriginRuns::OriginRuns(const OriginTable& table, std::size_t from, std::size_t to) : end_(to) {
    for (std::size_t at = from; at < to;) {
        const std::int32_t first = table[at];
        // A rise needs a value of at least 0 and a next cell one higher; negative values only form
        // repeat runs.
        const bool rising = first >= 0 && at + 1 < to && table[at + 1] == first + 1;
        std::size_t n = 1;
        if (rising) {
            n += table.risingFor(at + 1, first + 1, to - at - 1);
        } else {
            while (at + n < to && table[at + n] == first) ++n;
        }
        runs_.push_back({static_cast<std::uint32_t>(at), first, rising});
        at += n;
    }
}

// The run holding `at`, which lies in the stretch.
std::size_t OriginRuns::searchRun(std::size_t at) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), at,
                                        [](std::size_t value, const Run& run) { return value < run.from; });
    // Subtracting one gives the last run starting at or before at, which exists because at lies in
    // the stretch.
    return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

std::size_t OriginRuns::risingFor(std::size_t at, std::int32_t first, std::size_t most) const {
    std::size_t n = 0;
    for (std::size_t r = runOf(at); n < most && r < runs_.size(); ++r) {
        const Run& run = runs_[r];
        const std::size_t runEnd = r + 1 < runs_.size() ? runs_[r + 1].from : end_;
        const std::size_t here = at + n;
        if (run.at(here) != first + static_cast<std::int32_t>(n)) break;
        if (!run.rising) {  // one cell of it goes on the rise, the next cannot
            ++n;
            // A repeat run can carry the rise on into the next run only from its last cell.
            if (here + 1 < runEnd) break;
            continue;
        }
        n += std::min(runEnd - here, most - n);
    }
    return std::min(n, most);
}

}  // namespace origins
