#include "console/console.h"

namespace console {

std::uint16_t Console::waitKey() {
    pc::Registers r;
    do {
        r.ax = 0x0100;  // key available?
        pc_.int16(r);
    } while (r.zero);
    r.ax = 0x0000;  // read it
    pc_.int16(r);
    return r.ax;
}

}  // namespace console
