#pragma once
// The origins of a stretch of the data segment as they stood at one moment,
// kept as runs: from an offset on, one origin, or origins rising by one. The
// loaded text is a few runs a line, where a copy of the table would take two
// or four bytes an offset. Answers as the origin table does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "origins/origin_table.h"

namespace origins {

class OriginRuns {
public:
    // The origins of [from, to) as the table holds them now.
    OriginRuns(const OriginTable& table, std::size_t from, std::size_t to);

    std::int32_t operator[](std::size_t at) const { return runs_[runOf(at)].at(at); }
    // How many offsets from `at` on, at most `most`, stand for first, first + 1, ...
    std::size_t risingFor(std::size_t at, std::int32_t first, std::size_t most) const;

private:
    struct Run {
        std::uint32_t from;  // offsets from here to the next run's
        std::int32_t first;
        bool rising;
        std::int32_t at(std::size_t offset) const {
            return rising ? first + static_cast<std::int32_t>(offset - from) : first;
        }
    };
    // Inline for the run found last, as a record's offsets are read in order.
    [[gnu::always_inline]] std::size_t runOf(std::size_t at) const {
        if (hint_ < runs_.size() && at >= runs_[hint_].from &&
            (hint_ + 1 == runs_.size() || at < runs_[hint_ + 1].from))
            return hint_;
        return hint_ = searchRun(at);
    }
    std::size_t searchRun(std::size_t at) const;

    std::vector<Run> runs_;
    std::size_t end_;
    // Only a cache of where to start looking; the runs never change once kept.
    mutable std::size_t hint_ = 0;
};

}  // namespace origins
