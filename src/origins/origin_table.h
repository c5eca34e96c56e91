#pragma once
// For each offset of the editor's data segment, the origin of the byte there:
// a byte of the staged text, a pasted piece, or typedOrigin. Held in zeroed
// pages taken from the system as they are written, typedOrigin stored as zero:
// most of the segment never holds a byte of the file, and a table set back to
// typed costs neither memory nor the time to fill it.
#include <cstddef>
#include <cstdint>

#include "origins/zeroed_array.h"

namespace origins {

class OriginTable {
public:
    static constexpr std::size_t size = 0x10000;

    [[gnu::always_inline]] std::int32_t operator[](std::size_t at) const { return cells_[at] - 1; }
    [[gnu::always_inline]] void set(std::size_t at, std::int32_t origin) { cells_[at] = origin + 1; }
    // n offsets from `at` on (not past the table's end) stand for one origin.
    void fill(std::size_t at, std::size_t n, std::int32_t origin);
    // n offsets from `at` on stand for first, first + 1, ...
    void rising(std::size_t at, std::size_t n, std::int32_t first);
    // How many offsets from `at` on, at most `most`, stand for first, first + 1, ...
    std::size_t risingFor(std::size_t at, std::int32_t first, std::size_t most) const;
    // The origins of n offsets from `from` on are copied to `to` on (the ranges may overlap).
    void move(std::size_t to, std::size_t from, std::size_t n);
    // Every offset typed again.
    void clear() { cells_.clear(); }

private:
    ZeroedArray<std::int32_t, size> cells_;
};

}  // namespace origins
