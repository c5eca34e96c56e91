/*
 * Builds the program segment prefix (exit instruction, memory top and command tail), then calls
 * the entry. A ProgramExit thrown by function 4Ch becomes the return value. Other exceptions pass
 * through.
 */
#include "pc/loader.h"

#include <algorithm>

namespace pc {

int runProgram(Pc& pc, const std::vector<std::uint8_t>& tail, std::uint32_t memoryBytes, const ProgramEntry& entry) {
    Memory& m = pc.memory;
    // For example, 0x10000 bytes give 0x1234 + 0x1000 = 0x2234.
    const std::uint16_t endSegment = static_cast<std::uint16_t>(programDataSegment + memoryBytes / 16);
    m.write8(pspSegment, 0x00, 0xCD);  // INT 20h, the old way out
    m.write8(pspSegment, 0x01, 0x20);
    m.write16(pspSegment, pspMemoryTopOffset, endSegment);
    const std::size_t length = std::min(tail.size(), longestTail);
    m.write8(pspSegment, tailLengthOffset, static_cast<std::uint8_t>(std::min<std::size_t>(length, 126)));
    for (std::uint16_t off = tailOffset; off < tailAreaEnd; ++off) {
        const std::size_t i = off - tailOffset;
        // After the tail comes CR, then zeros up to 0xFF. A tail of 127 bytes leaves no room for
        // the CR.
        m.write8(pspSegment, off, i < length ? tail[i] : (i == length ? 0x0D : 0x00));
    }
    try {
        entry(pc, ProgramStart{pspSegment, programDataSegment, endSegment});
    } catch (const ProgramExit& exit) { return exit.code; }
    return 0;
}

}  // namespace pc
