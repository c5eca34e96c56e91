#include "app/terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "app/signal_guard.h"

namespace app {

namespace {

std::atomic<bool> resized{false};

constexpr std::uint16_t quitKey = 0x3E00, fileKey = 0x4300;  // F4, F9
constexpr char keyReminder[] = "F1 help   F4 quit   F9 save   Esc command/text   Ctrl-C asks, Ctrl-\\ quits at once";
// xterm's modifyOtherKeys, so that more Ctrl and Alt combinations arrive told apart.
constexpr char extendedKeysOn[] = "\x1b[>4;1m";
constexpr char extendedKeysOff[] = "\x1b[>4m";

void onResize(int) { resized.store(true); }

void restoreOnCrash() { endwin(); }

void writeRaw(const char* bytes) {
    if (::write(STDOUT_FILENO, bytes, std::strlen(bytes)) < 0) {}
}

// A capability of the terminal's description, if it has one.
const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// Writes text from (row, col), cut at the terminal's right edge.
void putText(int row, int col, const std::string& text, attr_t look = A_NORMAL) {
    if (row < 0 || row >= LINES || col >= COLS) return;
    attrset(look);
    mvaddnstr(row, col, text.c_str(), COLS - col);
    attrset(A_NORMAL);
}

// The words of text in rows no wider than width.
std::vector<std::string> wrapped(const std::string& text, int width) {
    std::vector<std::string> rows{""};
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (!rows.back().empty() && static_cast<int>(rows.back().size() + 1 + word.size()) > width) rows.emplace_back();
        rows.back() += (rows.back().empty() ? "" : " ") + word;
        at = end + 1;
    }
    return rows;
}

}  // namespace

Terminal::Terminal(const pc::Pc& machine, int escDelayMs, const HostStatus& status)
    : machine_(machine), escDelayMs_(escDelayMs), status_(status) {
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
    painter_ = std::make_unique<CellPainter>();
    writeRaw(extendedKeysOn);
}

Terminal::~Terminal() {
    writeRaw(extendedKeysOff);
    if (const char* style = capability("Se")) putp(style);
    std::fflush(stdout);
    curs_set(1);
    endwin();
    crashCleanup::setTerminalRestore(nullptr);
    delscreen(screen_);
    std::signal(SIGWINCH, SIG_DFL);
}

bool Terminal::screenFits() const { return LINES >= pc::screenRows && COLS >= pc::screenCols; }

// The request to enlarge the terminal, wrapped to its width, with the editor's
// message row below it so that a question asked meanwhile can be read.
void Terminal::showTooSmall() {
    erase();
    const std::string request = "ched needs a terminal of at least 80 x 25; this one is " + std::to_string(COLS) + " x " +
                                std::to_string(LINES) + ". Make it larger, or press F9 to save or F4 to quit.";
    int row = 0;
    for (const std::string& text : wrapped(request, COLS)) putText(row++, 0, text);
    std::string message;
    const std::uint16_t seg = machine_.video.videoSegment();
    for (int col = 0; col < pc::screenCols; ++col)
        message += static_cast<char>(machine_.memory.read8(seg, static_cast<std::uint16_t>(160 * status_.messageRow + 2 * col)));
    message.erase(message.find_last_not_of(' ') + 1);
    message.erase(0, message.find_first_not_of(" \xBA\xB3"));
    putText(row + 1, 0, message, A_BOLD);
    refresh();
    fullRedraw_ = true;
}

// Above the screen the file's name and state, below it the keys, where there is room.
void Terminal::drawHostRows() {
    std::string title = " " + status_.fileName;
    if (status_.changed) title += "  [changed]";
    if (status_.readOnly) title += "  [read-only: F9 keeps the text in " + status_.fileName + ".save]";
    title.resize(pc::screenCols, ' ');
    putText(top_ - 1, left_, title, A_REVERSE);
    putText(top_ + pc::screenRows, left_, keyReminder);
}

void Terminal::drawScreen() {
    if (!screenFits()) return showTooSmall();
    top_ = (LINES - pc::screenRows) / 2;
    left_ = (COLS - pc::screenCols) / 2;
    const pc::Memory& m = machine_.memory;
    const std::uint16_t seg = machine_.video.videoSegment();
    for (int i = 0; i < pc::screenRows * pc::screenCols; ++i) {
        const std::uint16_t cell = m.read16(seg, static_cast<std::uint16_t>(2 * i));
        if (!fullRedraw_ && cell == shown_[i]) continue;
        shown_[i] = cell;
        painter_->put(top_ + i / pc::screenCols, left_ + i % pc::screenCols, cell);
    }
    fullRedraw_ = false;
    drawHostRows();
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
        if (const char* setStyle = capability("Ss"); style != 0 && setStyle) {
            putp(tparm(setStyle, style == 2 ? 2 : 4));
            std::fflush(stdout);  // putp writes through stdio: the shape must change now, not at exit
        }
        shownShape_ = style;
    }
    move(top_ + machine_.video.cursorRow(), left_ + std::min(machine_.video.cursorCol(), pc::screenCols - 1));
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

void Terminal::dropKeysATooSmallScreenRefuses() {
    while (input_.hasKey() && !answerNext_ && input_.peekKey() != quitKey && input_.peekKey() != fileKey)
        input_.takeKey();
}

bool Terminal::keyWaiting() {
    for (;;) {
        if (SignalGuard::stopSignal() != 0) return true;
        if (!screenFits()) dropKeysATooSmallScreenRefuses();
        if (input_.hasKey()) return true;
        if (resized.exchange(false)) {
            winsize size{};
            if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) resizeterm(size.ws_row, size.ws_col);
            clear();
            fullRedraw_ = true;
        }
        drawScreen();
        if (!waitForBytes(input_.holding() ? escDelayMs_ : -1) && input_.holding()) input_.timeOut();
    }
}

std::uint16_t Terminal::readKey() {
    if (SignalGuard::stopSignal() != 0) return fileKey;
    const std::uint16_t key = input_.takeKey();
    answerNext_ = !screenFits() && key == quitKey;
    return key;
}

}  // namespace app
