#pragma once
// The editor in a real terminal: the emulated text screen drawn with ncurses,
// centred in a larger terminal with the host's own rows around it, and the
// keyboard read from the terminal and turned into BIOS key words.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/key_stream.h"
#include "app/screen_cells.h"
#include "pc/keyboard_bios.h"
#include "pc/pc.h"

struct screen;  // ncurses' SCREEN

namespace app {

// What the host shows around the emulated screen, where the terminal has room.
struct HostStatus {
    std::string fileName;
    bool readOnly = false;
    bool changed = false;  // kept up to date while the editor runs
    int messageRow = 24;   // the editor's message row on the emulated screen
};

// Owns the terminal while it lives: ncurses set up, resizes followed, and the
// terminal restored when it ends, however the program leaves (a crash included).
class Terminal : public pc::KeySource {
public:
    // Throws std::runtime_error when standard input and output are not a terminal.
    Terminal(const pc::Pc& machine, int escDelayMs, const HostStatus& status);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Draws what changed on the emulated screen, then waits for a key. Once ched
    // is asked to stop (SignalGuard) it answers F9 to every wait, so that the
    // text is filed. A terminal too small for the screen takes only F4, F9 and
    // Ctrl-C, and the key that answers F4's question.
    bool keyWaiting() override;
    std::uint16_t readKey() override;

private:
    bool screenFits() const;
    void drawScreen();
    void drawHostRows();
    void drawCursor();
    void showTooSmall();
    bool waitForBytes(int timeoutMs);
    void dropKeysATooSmallScreenRefuses();

    const pc::Pc& machine_;
    int escDelayMs_;
    const HostStatus& status_;
    ::screen* screen_ = nullptr;            // the ncurses screen of this terminal
    std::unique_ptr<CellPainter> painter_;  // made once curses has started
    KeyStream input_;                       // the keys in the bytes read
    std::array<std::uint16_t, 2000> shown_{};  // the cells the terminal shows, character and attribute
    bool fullRedraw_ = true;
    int shownShape_ = -1;
    int top_ = 0, left_ = 0;  // where the emulated screen starts in the terminal
    bool answerNext_ = false;  // a too-small screen passed F4: its answer comes next
};

}  // namespace app
