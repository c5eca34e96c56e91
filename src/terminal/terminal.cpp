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

#include "console/key_words.h"
#include "staging/staged_paste.h"
#include "terminal/paste_keys.h"

namespace terminal {

namespace {

std::atomic<bool> resized{false};

constexpr std::uint16_t fileKey = console::keys::f9, escKey = console::keys::esc,
                        graphicModeKey = console::keys::alt('g');
constexpr char keyReminder[] = "F1 help  F9 save, end  Ctrl-S save  F4 quit  Esc command row  Ctrl-G go to line";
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
    if (!abilities)
        throw std::runtime_error(
            "ched does not know this terminal (TERM=" + std::string(getenv("TERM") ? getenv("TERM") : "") + ")");
    return *abilities;
}

// Writes text into the picture from (row, col), cut at its edges, and marks
// the row changed where a cell changes; bytes beyond ASCII (a file name in UTF-8) show as '?'.
void putText(Picture& picture, int row, int col, const std::string& text, std::uint8_t attribute) {
    if (row < 0 || row >= picture.rows) return;
    for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < picture.cols; ++i) {
        if (col + static_cast<int>(i) < 0) continue;
        const auto c = static_cast<std::uint8_t>(text[i]);
        const Cell wanted{c < 0x80 ? c : std::uint8_t{'?'}, attribute};
        Cell& cell = picture.cells[static_cast<std::size_t>(row * picture.cols + col) + i];
        if (cell == wanted) continue;
        cell = wanted;
        picture.changedRows[static_cast<std::size_t>(row)] = true;  // the picture is kept: only a change is drawn
    }
}

// Where the shown part of the emulated screen lands along one axis of the
// terminal: centred when the terminal has room, else the stretch of it that
// holds the cursor, moved only as far as the cursor leaves it (keeping the
// cursor off an edge that hides more, where the mark stands).
Stretch stretchAlong(int terminal, int shown, int cursor, int viewed) {
    if (shown <= terminal) return {(terminal - shown) / 2, 0, shown, shown};
    const int furthest = shown - terminal;
    if (cursor < viewed + 1) viewed = cursor - 1;
    if (cursor > viewed + terminal - 2) viewed = cursor - terminal + 2;
    return {0, std::clamp(viewed, 0, furthest), terminal, shown};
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

Terminal::Terminal(pc::Pc& machine, int escDelayMs, const HostStatus& status, ProgramHooks hooks, StartKeys startKeys)
    : machine_(&machine),
      escDelayMs_(escDelayMs),
      status_(status),
      hooks_(hooks),
      abilities_(knownTerminal()),
      glyphs_(abilities_),
      output_(abilities_, glyphs_),
      startKeys_(std::move(startKeys)) {
    ::tcgetattr(STDIN_FILENO, &originalMode);
    std::string restore;
    output_.finish(restore);
    restore += std::string(extendedKeysOff) + pasteMarksOff + abilities_.leaveScreen;
    restoreLength = std::min(restore.size(), sizeof restoreBytes);
    std::memcpy(restoreBytes, restore.data(), restoreLength);
    if (hooks_.setCrashRestore) hooks_.setCrashRestore(restoreTerminal);
    termios raw = originalMode;
    ::cfmakeraw(&raw);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);  // Ctrl-S and Ctrl-Q are keys, never flow control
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
    if (hooks_.setCrashRestore) hooks_.setCrashRestore(nullptr);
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
    wholeScreen_ = true;
}

// Follows the cursor with the part of the emulated screen shown, where the
// terminal is too small for all of it. Short of rows, the editor's message row
// keeps the terminal's last, so that its questions and prompts are seen.
void Terminal::followCursor() {
    const int cursorRow = machine_->video.cursorRow(), messageRow = status_.messageRow;
    messagePinned_ = status_.shownRows > rows_ && rows_ > 2 && messageRow < status_.shownRows;
    rowsShown_ = messagePinned_
                     ? stretchAlong(rows_ - 1, messageRow, std::min(cursorRow, messageRow - 1), rowsShown_.from)
                     : stretchAlong(rows_, status_.shownRows, cursorRow, rowsShown_.from);
    colsShown_ = stretchAlong(cols_, status_.shownCols, machine_->video.cursorCol(), colsShown_.from);
}

// The terminal row that shows a row of the emulated screen (the nearest shown one for a row out of sight).
int Terminal::terminalRowOf(int screenRow) const {
    if (messagePinned_ && screenRow >= status_.messageRow) return rows_ - 1;
    return rowsShown_.at + std::clamp(screenRow - rowsShown_.from, 0, rowsShown_.length - 1);
}

// Arrows over the edges of the shown part beyond which the emulated screen goes on.
void Terminal::markHiddenEdges(Picture& picture) const {
    constexpr std::uint8_t up = 0x18, down = 0x19, right = 0x1A, left = 0x1B;  // code page 437 arrows
    auto mark = [&](int row, int col, std::uint8_t arrow) {
        picture.cells[static_cast<std::size_t>(row * cols_ + col)] = {arrow, reversed};
    };
    const int top = rowsShown_.at, bottom = rowsShown_.at + rowsShown_.length - 1;
    if (colsShown_.hidesBefore() || colsShown_.hidesAfter()) {
        for (int row = 0; row < rows_; ++row) {
            if (colsShown_.hidesBefore()) mark(row, 0, left);
            if (colsShown_.hidesAfter()) mark(row, cols_ - 1, right);
        }
    }
    if (rowsShown_.hidesBefore() || rowsShown_.hidesAfter()) {
        for (int col = colsShown_.at; col < colsShown_.at + colsShown_.length; ++col) {
            if (rowsShown_.hidesBefore()) mark(top, col, up);
            if (rowsShown_.hidesAfter()) mark(bottom, col, down);
        }
    }
}

// The emulated screen in the middle (the rows written since the last draw,
// and the message row, which the host's message may cover), the file's name
// and state above it, the keys below it; in a terminal too small for it, the
// part that holds the cursor.
void Terminal::composeScreen() {
    Picture& picture = picture_;
    const int top = rowsShown_.at, left = colsShown_.at;
    const int messageRow = status_.messageRow;
    const std::uint32_t messageBit = messageRow < status_.shownRows ? 1u << messageRow : 0;
    copyWrittenRows(*machine_, picture,
                    {top, left, rowsShown_.length, colsShown_.length, rowsShown_.from, colsShown_.from}, messageBit,
                    wholeScreen_);
    if (messagePinned_)
        copyWrittenRows(*machine_, picture, {rows_ - 1, left, 1, colsShown_.length, messageRow, colsShown_.from}, 0,
                        true);
    showFileLine(picture);
    markHiddenEdges(picture);
    markContinuedRows(picture);
    std::string title = " " + status_.fileName;
    if (!status_.section.empty()) title += "  " + status_.section;
    if (!status_.readAs.empty()) title += "  [" + status_.readAs + "]";
    if (status_.changed) title += "  [changed]";
    if (!status_.saved.empty()) title += "  [" + status_.saved + "]";
    if (status_.readOnly) title += "  [read-only: F9 keeps the text in " + status_.readOnlyRescue + "]";
    if (!status_.earlierRescue.empty()) title += "  [earlier text in " + status_.earlierRescue + "]";
    title.resize(static_cast<std::size_t>(colsShown_.length), ' ');
    putText(picture, top - 1, left, title, reversed);
    if (!messagePinned_) putText(picture, top + rowsShown_.length, left, keyReminder, normal);
    if (!message_.empty() && status_.editor) {
        // Over the whole of the editor's message row, so that none of its own text shows after the host's.
        std::string shown = message_;
        shown.resize(std::max(shown.size(),
                              static_cast<std::size_t>(status_.editor->windowRight - status_.editor->windowLeft + 1)),
                     ' ');
        putText(picture, terminalRowOf(status_.messageRow), left + status_.editor->windowLeft - colsShown_.from, shown,
                bright);
    }
    picture.cursorRow = terminalRowOf(machine_->video.cursorRow());
    picture.cursorCol = left + std::clamp(machine_->video.cursorCol() - colsShown_.from, 0, colsShown_.length - 1);
    picture.cursorStyle = cursorStyleOf(machine_->video.cursorShape());
}

// The status row counts the file's lines, as +LINE, compilers and git do,
// where the editor counts its rows in the text it holds: the file line is
// shown over the editor's number, its field growing left (the mode letters
// with it) for a number of more than four digits. Not in TABS mode, where the
// row shows the column alone, nor in a question, a prompt or help.
void Terminal::showFileLine(Picture& picture) const {
    if (!status_.editor || status_.editor->fileLine <= 0 || status_.editor->tabsMode || !atKeyLoop()) return;
    const EditorView& view = *status_.editor;
    constexpr int letters = 4, leastDigits = 4, mostDigits = 7;
    const int right = view.windowRight - 3, row = view.commandRow;
    const int from = std::max(view.windowLeft, right - (letters + 1 + mostDigits) + 1);
    const bool shown = row >= rowsShown_.from && row < rowsShown_.from + rowsShown_.length;
    if (!shown || right - from + 1 < letters + 1 + leastDigits) return;
    // The cells as the editor wrote them, then the letters and the file line over them.
    std::vector<std::uint16_t> cells;
    for (int col = from; col <= right; ++col) cells.push_back(machine_->video.cellAt(row, col));
    const std::string number = std::to_string(view.fileLine);
    const std::size_t digits = std::max<std::size_t>(number.size(), leastDigits);
    if (digits + 1 + letters > cells.size()) return;
    const std::vector<std::uint16_t> modes(cells.end() - leastDigits - 1 - letters, cells.end() - leastDigits - 1);
    const std::uint16_t attribute = cells.back() & 0xFF00, blankCell = attribute | ' ';
    std::fill(cells.end() - static_cast<std::ptrdiff_t>(digits), cells.end(), blankCell);
    for (std::size_t i = 0; i < number.size(); ++i) {
        const auto digit = static_cast<std::uint8_t>(number[i]);
        cells[cells.size() - number.size() + i] = static_cast<std::uint16_t>(attribute | digit);
    }
    cells[cells.size() - digits - 1] = blankCell;
    std::copy(modes.begin(), modes.end(), cells.end() - static_cast<std::ptrdiff_t>(digits + 1 + letters));
    const int terminalRow = terminalRowOf(row);
    for (int col = from; col <= right; ++col) {
        const int at = col - colsShown_.from;
        if (at < 0 || at >= colsShown_.length) continue;
        const std::uint16_t word = cells[static_cast<std::size_t>(col - from)];
        const Cell wanted{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
        Cell& cell = picture.cells[static_cast<std::size_t>(terminalRow * cols_ + colsShown_.at + at)];
        if (cell == wanted) continue;
        cell = wanted;
        if (!picture.changedRows.empty()) picture.changedRows[static_cast<std::size_t>(terminalRow)] = true;
    }
}

// A text row whose line goes on in the next row shows an arrow just right of
// the window's text, so that rows of one line can be told apart from lines:
// in the border cell, or without a border in the host's cell beside the
// window, or in the terminal's column after the shown screen.
void Terminal::markContinuedRows(Picture& picture) const {
    constexpr std::uint8_t arrowDown = 0x19, blank = ' ';
    if (!status_.editor || !status_.rowGoesOn) return;
    const int besideCol = status_.editor->windowRight + 1, col = besideCol - colsShown_.from;
    if (col < 0 || colsShown_.at + col >= cols_) return;
    const bool onScreen = col < colsShown_.length;
    for (int row = rowsShown_.from; row < rowsShown_.from + rowsShown_.length; ++row) {
        const std::uint8_t shown =
            onScreen ? static_cast<std::uint8_t>(machine_->video.cellAt(row, besideCol) & 0xFF) : blank;
        const std::uint8_t wanted = status_.rowGoesOn(row) ? arrowDown : shown;
        const int terminalRow = terminalRowOf(row);
        Cell& cell = picture.cells[static_cast<std::size_t>(terminalRow * cols_ + colsShown_.at + col)];
        if (cell.character == wanted) continue;
        cell.character = wanted;
        picture.changedRows[static_cast<std::size_t>(terminalRow)] = true;
    }
}

// Sends, in one write, what the terminal needs to show the picture: the
// picture kept from the last draw, with only what may have changed taken again.
void Terminal::draw() {
    const Stretch rowsBefore = rowsShown_, colsBefore = colsShown_;
    followCursor();
    if (picture_.rows != rows_ || picture_.cols != cols_ || rowsShown_ != rowsBefore || colsShown_ != colsBefore) {
        picture_ = Picture{rows_, cols_, std::vector<Cell>(static_cast<std::size_t>(rows_ * cols_))};
        wholeScreen_ = true;
    }
    picture_.changedRows.assign(static_cast<std::size_t>(rows_), wholeScreen_);
    composeScreen();
    wholeScreen_ = false;
    std::string bytes;
    output_.draw(picture_, bytes);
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

// Queues the keys that type the paste, or shows why it is refused.
void Terminal::typePaste(const std::string& bytes) {
    const std::optional<staging::StagedPaste> staged = staging::stagePaste(bytes, status_.charset);
    PastePlan plan;
    if (!status_.editor)
        plan.refusal = "The paste came before the editor was ready";
    else if (!atKeyLoop() || status_.editor->tabsMode)
        plan.refusal = "A paste goes into the text: finish this first";
    else if (!staged)
        plan.refusal = pasteRefusal(status_.charset);
    else
        plan = pasteKeys(*status_.editor, *staged);
    message_ = plan.refusal;
    if (!message_.empty()) writeAll("\a", 1);
    queued_.typePaste(plan.keys, bytes);
}

void Terminal::beep() const { writeAll("\a", 1); }

bool Terminal::keyWaiting() {
    if (startKeys_ && status_.editor) {
        queued_.typeFirst(startKeys_());
        startKeys_ = nullptr;
    }
    for (;;) {
        if (stopAsked() || !queued_.empty()) return true;
        if (resized.exchange(false)) followSize();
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
    queued_.readElsewhere();
    if (stopAsked()) return stopAnswer();
    if (!queued_.empty()) return queued_.take();
    const std::uint16_t key = input_.takeKey();
    message_.clear();
    if (atKeyLoop && onlyTypedInGraphicMode(key) && !(status_.editor && status_.editor->graphicMode)) {
        queued_.typeAfter(key);
        queued_.typeAfter(graphicModeKey);
        return graphicModeKey;
    }
    return key;
}

}  // namespace terminal
