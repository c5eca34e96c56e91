#include "pc/keyboard_bios.h"

namespace pc {

void KeyboardBios::call(Registers& r) {
    switch (r.ah()) {
    case 0x00:  // read key: waits for one and takes it
        if (!source_) throw PowerOff{};
        while (!source_->keyWaiting()) {}
        r.ax = source_->readKey();
        break;
    case 0x01:  // key available: ZF clear when one waits
        if (!source_) throw PowerOff{};
        r.zero = !source_->keyWaiting();
        break;
    default: break;
    }
}

}  // namespace pc
