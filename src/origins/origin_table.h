#pragma once
// For each offset of the editor's data segment, the origin of the byte there:
// a byte of the staged text, a pasted piece, typedOrigin (-1) or keyedOrigin
// (-2). Held in zeroed pages taken from the system as they are written,
// typedOrigin stored as zero: most of the segment never holds a byte of the
// file, and a table set back to typed costs neither memory nor the time to fill it.
//
// A byte of the staged text (which lies in the segment, so its origin is below
// 0xFFFF) takes two bytes; larger origins (pasted pieces) go to a wide table
// beside it, which takes no memory until the first of them is set; a keyed
// byte takes the one two-byte value no staged byte has.
#include <cstddef>
#include <cstdint>

#include "origins/origin_values.h"
#include "origins/zeroed_array.h"

namespace origins {

class OriginTable {
public:
    static constexpr std::size_t size = 0x10000;

    [[gnu::always_inline]] std::int32_t operator[](std::size_t at) const {
        if (wideUsed_ && wide_[at] != 0) return wide_[at] - 1;
        const std::uint16_t cell = narrow_[at];
        return cell == keyedCell ? keyedOrigin : static_cast<std::int32_t>(cell) - 1;
    }
    [[gnu::always_inline]] void set(std::size_t at, std::int32_t origin) {
        if (static_cast<std::uint32_t>(origin + 1) < narrowEnd && !wideUsed_) {
            narrow_[at] = static_cast<std::uint16_t>(origin + 1);
            return;
        }
        setAny(at, origin);
    }
    // n offsets from `at` on (not past the table's end) stand for one origin.
    void fill(std::size_t at, std::size_t n, std::int32_t origin);
    // n offsets from `at` on stand for first, first + 1, ...
    void rising(std::size_t at, std::size_t n, std::int32_t first);
    // How many offsets from `at` on, at most `most`, stand for first, first + 1, ...
    std::size_t risingFor(std::size_t at, std::int32_t first, std::size_t most) const;
    // The origins of n offsets from `from` on are copied to `to` on (the ranges may overlap).
    void move(std::size_t to, std::size_t from, std::size_t n);
    // Every offset typed again.
    void clear();

private:
    static constexpr std::int32_t narrowEnd = 0xFFFF;   // origin + 1 from here on is kept wide
    static constexpr std::uint16_t keyedCell = 0xFFFF;  // a keyed byte's narrow cell
    void setAny(std::size_t at, std::int32_t origin);
    static std::uint16_t narrowCell(std::int32_t origin);

    ZeroedArray<std::uint16_t, size> narrow_;  // origin + 1 below narrowEnd, else 0
    ZeroedArray<std::int32_t, size> wide_;     // origin + 1 from narrowEnd on, else 0
    bool wideUsed_ = false;                    // some wide cell was set since the last clear
};

}  // namespace origins
