#pragma once
// Counters of screen work, so that tests can check how much an operation painted.
#include <cstdint>

namespace pc {

struct Stats {
    std::uint64_t cellsWritten = 0;  // cells stored by INT 10h 09h and by direct stores
    std::uint64_t scrolls = 0;       // INT 10h 06h and 07h calls
    std::uint64_t retraceWaits = 0;  // horizontal retraces seen on the CRT status port
    std::uint64_t biosCalls = 0;     // INT 10h calls of any function
};

}  // namespace pc
