#include "origins/origin_table.h"

#include <algorithm>
#include <cstring>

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
    for (std::size_t i = 0; i < n; ++i) cells_[at + i] = first + 1 + static_cast<std::int32_t>(i);
}

void OriginTable::move(std::size_t to, std::size_t from, std::size_t n) {
    std::memmove(cells_.data() + to, cells_.data() + from, n * sizeof(std::int32_t));
}

}  // namespace origins
