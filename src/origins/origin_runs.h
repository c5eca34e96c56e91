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

    std::int32_t operator[](std::size_t at) const;
    // How many offsets from `at` on, at most `most`, stand for first, first + 1, ...
    std::size_t risingFor(std::size_t at, std::int32_t first, std::size_t most) const;

private:
    struct Run {
        std::uint32_t from;  // offsets from here to the next run's
        std::int32_t first;
        bool rising;
        std::int32_t at(std::size_t offset) const;
    };
    std::size_t runOf(std::size_t at) const;

    std::vector<Run> runs_;
    std::size_t end_;
};

}  // namespace origins
