#pragma once
// Starts a program: builds its program segment prefix, places its data segment,
// sets the end of its memory block and runs its entry until it exits.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/pc.h"

namespace pc {

// Where the loader placed the program.
struct ProgramStart {
    std::uint16_t pspSegment;
    std::uint16_t dataSegment;
    std::uint16_t memoryEndSegment;  // first paragraph past the program's memory block
};

using ProgramEntry = std::function<void(Pc&, const ProgramStart&)>;

inline constexpr std::uint16_t pspSegment = 0x1224;
inline constexpr std::uint16_t programDataSegment = pspSegment + 0x10;  // right after the 256-byte prefix
inline constexpr std::uint16_t tailLengthOffset = 0x80;
inline constexpr std::uint16_t tailOffset = 0x81;
inline constexpr std::uint16_t tailAreaEnd = 0x100;                   // one past the last tail byte
inline constexpr std::size_t longestTail = tailAreaEnd - tailOffset;  // 127 bytes
inline constexpr std::uint16_t pspMemoryTopOffset = 0x02;

// Runs the entry with the tail (at most longestTail bytes; longer tails are cut) and
// memoryBytes bytes available from the start of the data segment. Returns the
// exit code the program gave DOS function 4Ch, or 0 if its entry just returned.
// Whatever a key source throws while the program waits for a key (a PowerOff,
// or a host's own, such as its restart for undo) passes through.
int runProgram(Pc& pc, const std::vector<std::uint8_t>& tail, std::uint32_t memoryBytes, const ProgramEntry& entry);

}  // namespace pc
