#include "origins/origin_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <utility>

namespace origins {

namespace {

constexpr std::size_t pageBytes = 4096;

// Fills n cells with value; zeros over cells that are zero already write
// nothing, so that a page never written stays the system's zero page.
template <class Cell>
void fillCells(Cell* cells, std::size_t n, Cell value) {
    if (value != 0) {
        std::fill_n(cells, n, value);
        return;
    }
    constexpr std::size_t pageCells = pageBytes / sizeof(Cell);
    static const Cell zeros[pageCells] = {};
    for (std::size_t done = 0; done < n;) {
        const std::size_t intoPage = reinterpret_cast<std::uintptr_t>(cells + done) % pageBytes / sizeof(Cell);
        const std::size_t part = std::min(n - done, pageCells - intoPage);
        if (std::memcmp(cells + done, zeros, part * sizeof(Cell)) != 0) std::fill_n(cells + done, part, Cell{0});
        done += part;
    }
}

}  // namespace

// The narrow cell of an origin: its value + 1, keyedCell for a keyed byte, 0 where it is kept wide.
std::uint16_t OriginTable::narrowCell(std::int32_t origin) {
    if (origin < typedOrigin) return keyedCell;
    return origin + 1 >= narrowEnd ? 0 : static_cast<std::uint16_t>(origin + 1);
}

void OriginTable::setAny(std::size_t at, std::int32_t origin) {
    const bool wide = origin + 1 >= narrowEnd;
    narrow_[at] = narrowCell(origin);
    if (wide) {
        wideUsed_ = true;
        wide_[at] = origin + 1;
    } else if (wideUsed_ && wide_[at] != 0) {
        wide_[at] = 0;
    }
}

void OriginTable::fill(std::size_t at, std::size_t n, std::int32_t origin) {
    const bool wide = origin + 1 >= narrowEnd;
    fillCells(narrow_.data() + at, n, narrowCell(origin));
    wideUsed_ = wideUsed_ || wide;
    if (wideUsed_) fillCells(wide_.data() + at, n, wide ? origin + 1 : 0);
}

void OriginTable::rising(std::size_t at, std::size_t n, std::int32_t first) {
    if (first + static_cast<std::int64_t>(n) >= narrowEnd) {
        for (std::size_t i = 0; i < n; ++i) setAny(at + i, first + static_cast<std::int32_t>(i));
        return;
    }
    std::iota(narrow_.data() + at, narrow_.data() + at + n, static_cast<std::uint16_t>(first + 1));
    if (wideUsed_) fillCells(wide_.data() + at, n, 0);
}

std::size_t OriginTable::risingFor(std::size_t at, std::int32_t first, std::size_t most) const {
    if (first + static_cast<std::int64_t>(most) >= narrowEnd || wideUsed_) {
        std::size_t n = 0;
        while (n < most && (*this)[at + n] == first + static_cast<std::int32_t>(n)) ++n;
        return n;
    }
    // Four cells at a time against the four values they should hold (read as one
    // little-endian word), then one at a time.
    static_assert(std::endian::native == std::endian::little);
    const std::uint16_t* const from = narrow_.data() + at;
    const std::uint16_t* cell = from;
    auto stored = static_cast<std::uint16_t>(first + 1);
    constexpr std::uint64_t fourOnes = 0x0004000400040004ull;
    std::uint64_t four = 0;
    for (unsigned k = 0; k < 4; ++k) four |= std::uint64_t{stored + k} << (16 * k);
    for (std::uint64_t cells = 0; from + most - cell >= 4; cell += 4, stored += 4, four += fourOnes) {
        std::memcpy(&cells, cell, sizeof cells);
        if (cells != four) break;
    }
    for (; cell != from + most && *cell == stored; ++cell, ++stored) {}
    return static_cast<std::size_t>(cell - from);
}

void OriginTable::move(std::size_t to, std::size_t from, std::size_t n) {
    std::memmove(narrow_.data() + to, narrow_.data() + from, n * sizeof(std::uint16_t));
    if (wideUsed_) std::memmove(wide_.data() + to, wide_.data() + from, n * sizeof(std::int32_t));
}

void OriginTable::clear() {
    narrow_.clear();
    if (std::exchange(wideUsed_, false)) wide_.clear();
}

}  // namespace origins
