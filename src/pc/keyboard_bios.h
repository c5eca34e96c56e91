#pragma once
// INT 16h, the BIOS keyboard services, over a source of key words.
#include <cstdint>

#include "pc/registers.h"

namespace pc {

// Where keys come from: a script in tests and headless runs, the terminal otherwise.
class KeySource {
public:
    virtual ~KeySource() = default;
    // True when a key is waiting. A source with no more keys to give ends the run
    // by throwing PowerOff; an interactive source may wait here for the user. What
    // it throws passes through the program to whoever started it (runProgram).
    virtual bool keyWaiting() = 0;
    // The next key word (scan code x 256 + character code); only after keyWaiting().
    virtual std::uint16_t readKey() = 0;
};

// Thrown when the machine is switched off while the program waits for a key.
struct PowerOff {};

class KeyboardBios {
public:
    void attach(KeySource* source) { source_ = source; }
    void call(Registers& r);

private:
    KeySource* source_ = nullptr;
};

}  // namespace pc
