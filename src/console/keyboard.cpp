/*
 * Polls BIOS keyboard status until a key is waiting, then reads it.
 */
#include "console/console.h"

namespace console {

std::uint16_t Console::waitKey() {
    pc::Registers available{.ax = 0x0100};
    do { pc_.int16(available); } while (available.zero);
    pc::Registers read{.ax = 0x0000};
    pc_.int16(read);
    return read.ax;
}

}  // namespace console
