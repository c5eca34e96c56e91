#include "origins/origin_table.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace origins {

namespace {

constexpr std::size_t pageCells = 1024;  // a 4 KiB page of them

}  // namespace

// Typed over cells that are typed already writes nothing: a page never
// written stays the system's zero page.
void OriginTable::fill(std::size_t at, std::size_t n, std::int32_t origin) {
    std::int32_t* cells = cells_.data();
    if (origin + 1 != 0) {
        std::fill_n(cells + at, n, origin + 1);
        return;
    }
    static const std::int32_t zeros[pageCells] = {};
    for (std::size_t done = 0; done < n;) {
        const std::size_t part = std::min(n - done, pageCells - (at + done) % pageCells);
        if (std::memcmp(cells + at + done, zeros, part * sizeof(std::int32_t)) != 0)
            std::fill_n(cells + at + done, part, 0);
        done += part;
    }
}

void OriginTable::rising(std::size_t at, std::size_t n, std::int32_t first) {
    std::iota(cells_.data() + at, cells_.data() + at + n, first + 1);
}

std::size_t OriginTable::risingFor(std::size_t at, std::int32_t first, std::size_t most) const {
    const std::int32_t* const from = cells_.data() + at;
    const std::int32_t* cell = from;
    for (std::int32_t stored = first + 1; cell != from + most && *cell == stored; ++cell, ++stored) {
    }
    return static_cast<std::size_t>(cell - from);
}

void OriginTable::move(std::size_t to, std::size_t from, std::size_t n) {
    std::memmove(cells_.data() + to, cells_.data() + from, n * sizeof(std::int32_t));
}

}  // namespace origins
