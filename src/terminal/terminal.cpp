#include "terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "disk/signal_guard.h"
#include "origins/text_form.h"
#include "terminal/paste_keys.h"

namespace terminal {

namespace {

std::atomic<bool> resized{false};

constexpr std::uint16_t quitKey = 0x3E00, fileKey = 0x4300, escKey = 0x011B, graphicModeKey = 0x2200;  // F4, F9, Esc, Alt-G
constexpr char keyReminder[] = "F1 help   F4 quit   F9 save   Esc command/text   Ctrl-C asks, Ctrl-\\ quits at once";
constexpr char clearScreen[] = "\x1b[H\x1b[2J";
// xterm's modifyOtherKeys, so that more Ctrl and Alt combinations arrive told apart.
constexpr char extendedKeysOn[] = "\x1b[>4;1m";
constexpr char extendedKeysOff[] = "\x1b[>4m";
// Bracketed paste: the terminal marks pasted text, so that it is not taken for keys.
constexpr char pasteMarksOn[] = "\x1b[?2004h";
constexpr char pasteMarksOff[] = "\x1b[?2004l";
constexpr std::uint8_t normal = 0x07, reversed = 0x70, bright = 0x0F;

// What gives the terminal back, kept where the crash handler can reach it
// without allocating.
termios originalMode{};
char restoreBytes[256];
std::size_t restoreLength = 0;

void writeAll(const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(STDOUT_FILENO, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
}

void restoreTerminal() {
    writeAll(restoreBytes, restoreLength);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &originalMode);
}

void onResize(int) { resized.store(true); }

// A character (no key's scan code) that the editor types only in graphic mode.
bool onlyTypedInGraphicMode(std::uint16_t key) {
    const int character = key & 0xFF;
    return key >> 8 == 0 && character != 0 && (character < 0x20 || character > 0x7F);
}

TerminalAbilities knownTerminal() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        throw std::runtime_error("ched needs a terminal to edit in (or use `ched run` for a headless run)");
    const std::optional<TerminalAbilities> abilities = TerminalAbilities::ofTerminal();
    if (!abilities) throw std::runtime_error("ched does not know this terminal (TERM=" + std::string(getenv("TERM") ? getenv("TERM") : "") + ")");
    return *abilities;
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

// Writes text into the picture from (row, col), cut at its right edge; bytes
// beyond ASCII (a file name in UTF-8) show as '?'.
void putText(Picture& picture, int row, int col, const std::string& text, std::uint8_t attribute) {
    if (row < 0 || row >= picture.rows) return;
    for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < picture.cols; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        picture.cells[static_cast<std::size_t>(row * picture.cols + col) + i] = {c < 0x80 ? c : std::uint8_t{'?'}, attribute};
    }
}

// The BIOS cursor shape as the terminal shows it: a start line with bit 5 set
// hides it, a tall one (the insert shape) is a block, a short one a line.
int cursorStyleOf(std::uint16_t shape) {
    const int start = (shape >> 8) & 0x3F, end = shape & 0x1F;
    return (start & 0x20) ? 0 : (end - start >= 3 ? 2 : 1);
}

// The terminal's size; the PC screen's when it cannot tell.
TerminalSize sizeOrScreen() { return terminalSize().value_or(TerminalSize{pc::screenRows, pc::screenCols}); }

}  // namespace

Terminal::Terminal(const pc::Pc& machine, int escDelayMs, const HostStatus& status, StartKeys startKeys)
    : machine_(&machine), escDelayMs_(escDelayMs), status_(status), abilities_(knownTerminal()), glyphs_(abilities_),
      output_(abilities_, glyphs_), startKeys_(std::move(startKeys)) {
    ::tcgetattr(STDIN_FILENO, &originalMode);
    std::string restore;
    output_.finish(restore);
    restore += std::string(extendedKeysOff) + pasteMarksOff + abilities_.leaveScreen;
    restoreLength = std::min(restore.size(), sizeof restoreBytes);
    std::memcpy(restoreBytes, restore.data(), restoreLength);
    disk::crashCleanup::setTerminalRestore(restoreTerminal);
    termios raw = originalMode;
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);  // no restart: a resize wakes the key wait
    const std::string start = abilities_.enterScreen + extendedKeysOn + pasteMarksOn;
    writeAll(start.data(), start.size());
    followSize();
}

Terminal::~Terminal() {
    std::string restore;
    output_.finish(restore);
    restore += std::string(extendedKeysOff) + pasteMarksOff + abilities_.leaveScreen;
    writeAll(restore.data(), restore.size());
    ::tcsetattr(STDIN_FILENO, TCSANOW, &originalMode);
    disk::crashCleanup::setTerminalRestore(nullptr);
    std::signal(SIGWINCH, SIG_DFL);
}

std::optional<TerminalSize> terminalSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
    return TerminalSize{size.ws_row, size.ws_col};
}

// Takes the terminal's size and starts from a clear screen.
void Terminal::followSize() {
    const TerminalSize size = sizeOrScreen();
    rows_ = size.rows;
    cols_ = size.cols;
    writeAll(clearScreen, sizeof clearScreen - 1);
    output_.cleared(rows_, cols_);
}

// The emulated screen in the middle, the file's name and state above it, the keys below it.
void Terminal::composeScreen(Picture& picture) const {
    const int shownRows = status_.shownRows, shownCols = status_.shownCols;
    const int top = (rows_ - shownRows) / 2, left = (cols_ - shownCols) / 2;
    for (int row = 0; row < shownRows; ++row) {
        const std::uint8_t* video = machine_->video.rowBytes(row);
        Cell* cells = &picture.cells[static_cast<std::size_t>((top + row) * cols_ + left)];
        for (int col = 0; col < shownCols; ++col) cells[col] = {video[2 * col], video[2 * col + 1]};
    }
    markContinuedRows(picture, top, left);
    std::string title = " " + status_.fileName;
    if (status_.changed) title += "  [changed]";
    if (status_.readOnly) title += "  [read-only: F9 keeps the text in " + status_.readOnlyRescue + "]";
    if (!status_.earlierRescue.empty()) title += "  [earlier text in " + status_.earlierRescue + "]";
    title.resize(static_cast<std::size_t>(shownCols), ' ');
    putText(picture, top - 1, left, title, reversed);
    putText(picture, top + shownRows, left, keyReminder, normal);
    if (!message_.empty() && status_.session)
        putText(picture, top + status_.messageRow, left + status_.session->windowLeft, message_, bright);
    picture.cursorRow = top + std::min(machine_->video.cursorRow(), shownRows - 1);
    picture.cursorCol = left + std::min(machine_->video.cursorCol(), shownCols - 1);
    picture.cursorStyle = cursorStyleOf(machine_->video.cursorShape());
}

// A text row whose line goes on in the next row shows an arrow in the border
// cell to its right, so that rows of one line can be told apart from lines.
void Terminal::markContinuedRows(Picture& picture, int top, int left) const {
    constexpr std::uint8_t arrowDown = 0x19, borderSingle = 0xB3, borderDouble = 0xBA;
    const editor::Session* s = status_.session;
    if (!s || !status_.lineGoesOn || s->windowRight + 1 >= status_.shownCols) return;
    const int endRecord = s->textEnd - s->lineLast;
    for (int row = s->windowTop; row <= s->lastTextRow; ++row) {
        const int record = s->screenTop + (row - s->windowTop) * s->lineWidth;
        if (record <= s->textBase || record + s->lineWidth >= endRecord) continue;
        Cell& cell = picture.cells[static_cast<std::size_t>((top + row) * cols_ + left + s->windowRight + 1)];
        if ((cell.character == borderSingle || cell.character == borderDouble) && status_.lineGoesOn(static_cast<std::uint16_t>(record)))
            cell.character = arrowDown;
    }
}

// The request to enlarge the terminal, wrapped to its width, with the editor's
// message row below it so that a question asked meanwhile can be read.
void Terminal::composeTooSmall(Picture& picture) const {
    const std::string request = "ched needs a terminal of at least " + std::to_string(status_.shownCols) + " x " +
                                std::to_string(status_.shownRows) + "; this one is " + std::to_string(cols_) + " x " +
                                std::to_string(rows_) + ". Make it larger, or press F9 to save or F4 to quit.";
    int row = 0;
    for (const std::string& text : wrapped(request, cols_)) putText(picture, row++, 0, text, normal);
    std::string message;
    for (int col = 0; col < pc::screenCols; ++col) message += static_cast<char>(machine_->video.cellAt(status_.messageRow, col) & 0xFF);
    message.erase(message.find_last_not_of(' ') + 1);
    message.erase(0, message.find_first_not_of(" \xBA\xB3"));
    putText(picture, row + 1, 0, message, bright);
    picture.cursorRow = std::min(row + 1, rows_ - 1);
    picture.cursorCol = std::min(static_cast<int>(message.size()), cols_ - 1);
}

// Sends, in one write, what the terminal needs to show the picture.
void Terminal::draw() {
    Picture picture{rows_, cols_, std::vector<Cell>(static_cast<std::size_t>(rows_ * cols_))};
    if (fits()) {
        composeScreen(picture);
    } else {
        composeTooSmall(picture);
    }
    std::string bytes;
    output_.draw(picture, bytes);
    writeAll(bytes.data(), bytes.size());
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
        if (input_.takeRefused() > 0) writeAll("\a", 1);  // a character code page 437 has not
    }
    return true;
}

void Terminal::dropKeysATooSmallScreenRefuses() {
    while (input_.hasKey() && !answerNext_ && input_.peekKey() != quitKey && input_.peekKey() != fileKey)
        if (input_.takeKey() == pasteKeyWord) input_.takePaste();
}

// Queues the keys that type the paste, or shows why it is refused.
void Terminal::typePaste(const std::string& bytes) {
    const std::optional<std::string> text = origins::cp437FromUtf8(bytes);
    PastePlan plan;
    if (!status_.session) plan.refusal = "The paste came before the editor was ready";
    else if (!atKeyLoop() || status_.session->tabsMode) plan.refusal = "A paste goes into the text: finish this first";
    else if (!text) plan.refusal = "The paste holds characters code page 437 has not";
    else plan = pasteKeys(*status_.session, status_.cursor, *text);
    message_ = plan.refusal;
    if (!message_.empty()) writeAll("\a", 1);
    queued_.insert(queued_.end(), plan.keys.begin(), plan.keys.end());
    pasteKeys_ = plan.keys.size();
    pasteBegun_ = false;
}

void Terminal::beep() const { writeAll("\a", 1); }

// Keys are refused for a small screen only while the terminal really is too
// small: its size is looked at again first, as the resize signal may come late.
bool Terminal::keyWaiting() {
    if (startKeys_ && status_.session) {
        const std::vector<std::uint16_t> keys = startKeys_(*status_.session);
        queued_.insert(queued_.begin(), keys.begin(), keys.end());
        startKeys_ = nullptr;
    }
    for (;;) {
        if (disk::SignalGuard::stopSignal() != 0 || !queued_.empty()) return true;
        if (resized.exchange(false) || (!fits() && input_.hasKey() && sizeOrScreen() != TerminalSize{rows_, cols_})) followSize();
        if (!fits()) dropKeysATooSmallScreenRefuses();
        if (input_.hasKey() && input_.peekKey() == pasteKeyWord) {
            input_.takeKey();
            typePaste(input_.takePaste());
            continue;
        }
        if (input_.hasKey()) return true;
        draw();
        if (!waitForBytes(input_.holding() ? escDelayMs_ : -1) && input_.holding()) input_.timeOut();
    }
}

// F9 files the text from the key loop, TABS mode and command mode; Esc leaves
// the waits that take no F9 (help, the paging prompt, the F4 question) for the
// key loop, where the next F9 files.
std::uint16_t Terminal::stopAnswer() { return stopAnswers_++ % 2 == 0 ? fileKey : escKey; }

std::uint16_t Terminal::readKey() {
    const bool atKeyLoop = this->atKeyLoop();
    loopWaitsAtRead_ = status_.loopWaits;
    pastePart_ = PastePart::none;
    if (disk::SignalGuard::stopSignal() != 0) return stopAnswer();
    if (!queued_.empty() && queued_.size() <= pasteKeys_) {
        pastePart_ = pasteBegun_ ? PastePart::rest : PastePart::first;
        pasteBegun_ = true;
        --pasteKeys_;
    }
    if (!queued_.empty()) {
        const std::uint16_t key = queued_.front();
        queued_.pop_front();
        return key;
    }
    const std::uint16_t key = input_.takeKey();
    message_.clear();
    if (atKeyLoop && onlyTypedInGraphicMode(key) && !(status_.session && status_.session->graphicMode)) {
        queued_ = {key, graphicModeKey};
        return graphicModeKey;
    }
    answerNext_ = !fits() && key == quitKey;
    return key;
}

}  // namespace terminal
