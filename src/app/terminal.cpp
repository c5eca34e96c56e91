#include "app/terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <atomic>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "app/key_decoder.h"
#include "app/signal_guard.h"
#include "pc/cp437.h"

namespace app {

namespace {

std::atomic<bool> resized{false};

constexpr std::uint16_t fileKey = 0x4300;  // F9
constexpr char enlargeRequest[] = "ched needs a terminal of at least 80 x 25: please make this one larger";
// xterm's modifyOtherKeys, so that more Ctrl and Alt combinations arrive told apart.
constexpr char extendedKeysOn[] = "\x1b[>4;1m";
constexpr char extendedKeysOff[] = "\x1b[>4m";

// PC colour numbers (blue 1, red 4, ...) in curses' order (red 1, blue 4, ...).
constexpr short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void onResize(int) { resized.store(true); }

void restoreOnCrash() { endwin(); }

void writeRaw(const char* bytes) {
    if (::write(STDOUT_FILENO, bytes, std::strlen(bytes)) < 0) {}
}

}  // namespace

Terminal::Terminal(const pc::Pc& machine, int escDelayMs) : machine_(machine), escDelayMs_(escDelayMs) {
    std::setlocale(LC_ALL, "");
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO) || !(screen_ = newterm(nullptr, stdout, stdin)))
        throw std::runtime_error("ched needs a terminal to edit in (or use `ched run` for a headless run)");
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);  // no restart: a resize wakes the key wait
    crashCleanup::setTerminalRestore(restoreOnCrash);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    if (has_colors()) {
        start_color();
        sixteenColours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
        for (short bg = 0; bg < 8; ++bg) {
            for (short fg = 0; fg < (sixteenColours_ ? 16 : 8); ++fg) {
                const short pair = sixteenColours_ ? static_cast<short>(1 + bg * 16 + fg) : static_cast<short>(bg * 8 + fg);
                if (pair > 0 && pair < COLOR_PAIRS)
                    init_pair(pair, static_cast<short>(cursesColour[fg & 7] + (fg & 8)), cursesColour[bg]);
            }
        }
    }
    writeRaw(extendedKeysOn);
}

Terminal::~Terminal() {
    writeRaw(extendedKeysOff);
    if (const char* style = tigetstr(const_cast<char*>("Se")); style && style != reinterpret_cast<char*>(-1)) putp(style);
    curs_set(1);
    endwin();
    crashCleanup::setTerminalRestore(nullptr);
    delscreen(screen_);
    std::signal(SIGWINCH, SIG_DFL);
}

bool Terminal::screenFits() const { return LINES >= pc::screenRows && COLS >= pc::screenCols; }

void Terminal::showTooSmall() {
    erase();
    mvaddnstr(0, 0, enlargeRequest, COLS);
    refresh();
    fullRedraw_ = true;
}

void Terminal::drawScreen() {
    if (!screenFits()) return showTooSmall();
    const pc::Memory& m = machine_.memory;
    const std::uint16_t seg = machine_.video.videoSegment();
    for (int i = 0; i < pc::screenRows * pc::screenCols; ++i) {
        const std::uint16_t cell = m.read16(seg, static_cast<std::uint16_t>(2 * i));
        if (!fullRedraw_ && cell == shown_[i]) continue;
        shown_[i] = cell;
        const int attr = cell >> 8, fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
        attr_t look = A_NORMAL;
        short pair = 0;
        if (has_colors()) {
            pair = sixteenColours_ ? static_cast<short>(1 + bg * 16 + fg) : static_cast<short>(bg * 8 + (fg & 7));
            if (!sixteenColours_ && (fg & 8)) look |= A_BOLD;
        } else if (bg > fg) {
            look |= A_REVERSE;
        }
        if (attr & 0x80) look |= A_BLINK | A_UNDERLINE;  // blinking, and visibly so where blink is not shown
        const wchar_t glyph[2] = {static_cast<wchar_t>(pc::cp437Glyph(static_cast<std::uint8_t>(cell & 0xFF))), 0};
        cchar_t shown;
        setcchar(&shown, glyph, look, pair, nullptr);
        mvadd_wch(i / pc::screenCols, i % pc::screenCols, &shown);
    }
    fullRedraw_ = false;
    drawCursor();
    refresh();
}

// The BIOS shape's scan lines: a start line with bit 5 set hides the cursor, a
// tall one (the insert shape) shows as a block, a short one as an underline.
void Terminal::drawCursor() {
    const std::uint16_t shape = machine_.video.cursorShape();
    const int start = (shape >> 8) & 0x3F, end = shape & 0x1F;
    const int style = (start & 0x20) ? 0 : (end - start >= 3 ? 2 : 1);
    if (style != shownShape_) {
        curs_set(style);
        const char* setStyle = tigetstr(const_cast<char*>("Ss"));
        if (style != 0 && setStyle && setStyle != reinterpret_cast<char*>(-1)) putp(tparm(setStyle, style == 2 ? 2 : 4));
        shownShape_ = style;
    }
    move(machine_.video.cursorRow(), std::min(machine_.video.cursorCol(), pc::screenCols - 1));
}

// Waits up to timeoutMs (forever when negative) for bytes from the terminal.
// False on a timeout; a signal or end of input ends the wait too.
bool Terminal::waitForBytes(int timeoutMs) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&in, 1, timeoutMs);
    if (ready == 0) return false;
    if (ready < 0) return true;  // interrupted: the caller looks at the signals
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        std::raise(SIGHUP);  // the terminal is gone: as if it hung up
    } else {
        input_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (input_.takeRefused() > 0) beep();  // a character code page 437 has not
    }
    return true;
}

bool Terminal::keyWaiting() {
    for (;;) {
        if (SignalGuard::stopSignal() != 0) return true;
        if (input_.hasKey() && screenFits()) return true;
        if (resized.exchange(false)) {
            winsize size{};
            if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) resizeterm(size.ws_row, size.ws_col);
            clear();
            fullRedraw_ = true;
        }
        drawScreen();
        if (!screenFits()) {  // keys typed at a screen too small to show the editor are dropped
            while (input_.hasKey()) input_.takeKey();
        }
        if (!waitForBytes(input_.holding() ? escDelayMs_ : -1) && input_.holding()) input_.timeOut();
    }
}

std::uint16_t Terminal::readKey() {
    if (SignalGuard::stopSignal() != 0) return fileKey;
    return input_.takeKey();
}

}  // namespace app
