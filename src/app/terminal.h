#pragma once
// The editor in a real terminal: the emulated text screen drawn with ncurses, and
// the keyboard read from the terminal and turned into BIOS key words.
#include <array>
#include <cstdint>
#include <string>

#include "app/key_stream.h"

#include "pc/keyboard_bios.h"
#include "pc/pc.h"

struct screen;  // ncurses' SCREEN

namespace app {

// Owns the terminal while it lives: ncurses set up, resizes followed, and the
// terminal restored when it ends, however the program leaves (a crash included).
class Terminal : public pc::KeySource {
public:
    // Throws std::runtime_error when standard input and output are not a terminal.
    Terminal(const pc::Pc& machine, int escDelayMs);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Draws what changed on the emulated screen, then waits for a key. Once ched
    // is asked to stop (SignalGuard) it answers F9 to every wait, so that the
    // text is filed.
    bool keyWaiting() override;
    std::uint16_t readKey() override;

private:
    bool screenFits() const;
    void drawScreen();
    void drawCursor();
    void showTooSmall();
    bool waitForBytes(int timeoutMs);

    const pc::Pc& machine_;
    int escDelayMs_;
    ::screen* screen_ = nullptr;          // the ncurses screen of this terminal
    KeyStream input_;                     // the keys in the bytes read
    std::array<std::uint16_t, 2000> shown_{};  // the cells the terminal shows, character and attribute
    bool fullRedraw_ = true;
    int shownShape_ = -1;
    bool sixteenColours_ = false;
};

}  // namespace app
