#pragma once
// A program's data segment: its bytes by 16-bit offset, and DOS calls made with DS set to it.
#include <cstdint>

#include "pc/pc.h"

namespace pc {

struct DataSegment {
    DataSegment(Pc& machine, std::uint16_t segment)
        : pc(machine), segment(segment), bytes(machine.memory.segmentBytes(segment)) {}

    // The byte at an offset; offsets are 16-bit and wrap as the 8086's do.
    std::uint8_t& operator[](int offset) const { return bytes[static_cast<std::uint16_t>(offset)]; }

    // Calls DOS with DS set to this segment.
    Registers dos(Registers r) const {
        r.ds = segment;
        pc.int21(r);
        return r;
    }

    Pc& pc;
    std::uint16_t segment;
    std::uint8_t* bytes;
};

}  // namespace pc
