#pragma once
// The processor registers an interrupt call reads and sets.
#include <cstdint>

namespace pc {

struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;  // DOS reports failure through the carry flag
    bool zero = false;   // INT 16h 01h: set when no key is waiting

    static std::uint8_t hi(std::uint16_t r) { return r >> 8; }
    static std::uint8_t lo(std::uint16_t r) { return r & 0xFF; }
    static std::uint16_t word(std::uint8_t high, std::uint8_t low) { return (high << 8) | low; }
    std::uint8_t ah() const { return hi(ax); }
    std::uint8_t al() const { return lo(ax); }
};

}  // namespace pc
