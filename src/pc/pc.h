#pragma once
// The emulated PC: memory, the CRT status port, and the BIOS and DOS interrupts.
#include <cstdint>

#include "pc/data_watch.h"
#include "pc/dos.h"
#include "pc/keyboard_bios.h"
#include "pc/memory.h"
#include "pc/registers.h"
#include "pc/stats.h"
#include "pc/video_bios.h"

namespace pc {

inline constexpr std::uint16_t colourCrtPort = 0x03D4;
inline constexpr std::uint16_t monoCrtPort = 0x03B4;

class Pc {
public:
    explicit Pc(bool monochrome = false);

    void int10(Registers& r) { video.call(r); }
    void int16(Registers& r) { keyboard.call(r); }
    void int21(Registers& r) { dos.call(r); }

    // Reads an I/O port. The CRT status port (base + 6) alternates its
    // horizontal-retrace bit on every read, so every retrace wait ends at once.
    std::uint8_t in8(std::uint16_t port);

    Memory memory;
    Stats stats;
    VideoBios video{memory, stats};
    KeyboardBios keyboard;
    Dos dos{memory};
    DataWatch* dataWatch = nullptr;  // told of the program's text copies, when a host asks

private:
    bool retrace_ = true;  // so that every wait reads 0 first, then 1
};

}  // namespace pc
