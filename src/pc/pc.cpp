/*
 * Backs the emulated PC with one anonymous mapping, seeds the BIOS data area and a blank screen on
 * construction, and answers only the CRT status port.
 */
#include "pc/pc.h"

#include <sys/mman.h>

namespace pc {

std::uint8_t* Memory::zeroedMemory() {
    // An anonymous mapping starts zero-filled; failure surfaces as std::bad_alloc.
    void* bytes = ::mmap(nullptr, memorySize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(bytes);
}

void Memory::Release::operator()(std::uint8_t* bytes) const { ::munmap(bytes, memorySize); }

Pc::Pc(bool monochrome) {
    memory.write16(biosDataSegment, bdaCrtPort, monochrome ? monoCrtPort : colourCrtPort);
    memory.write16(biosDataSegment, bdaCursorShape, monochrome ? 0x0B0C : 0x0607);
    const std::uint16_t blank = 0x0720;
    const std::uint16_t seg = video.videoSegment();
    memory.fillWords(seg, 0, blank, screenRows * screenCols);
}

std::uint8_t Pc::in8(std::uint16_t port) {
    // The port follows the stored CRT base: colour gives 0x03D4 + 6 = 0x03DA, and every other port
    // reads 0xFF.
    const std::uint16_t statusPort = memory.read16(biosDataSegment, bdaCrtPort) + 6;
    if (port != statusPort) return 0xFF;
    retrace_ = !retrace_;
    if (retrace_) ++stats.retraceWaits;
    return retrace_ ? 0x01 : 0x00;
}

}  // namespace pc
