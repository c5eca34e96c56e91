#include "terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "console/key_words.h"
#include "keyboard/paste_keys.h"
#include "staging/staged_paste.h"
#include "staging/text_form.h"

namespace terminal {

namespace {

std::atomic<bool> resized{false};

constexpr std::uint16_t fileKey = console::keys::f9, escKey = console::keys::esc;
constexpr char clearScreen[] = "\x1b[H\x1b[2J";
// xterm's modifyOtherKeys, so that more Ctrl and Alt combinations arrive told apart.
constexpr char extendedKeysOn[] = "\x1b[>4;1m";
constexpr char extendedKeysOff[] = "\x1b[>4m";
// Bracketed paste: the terminal marks pasted text, so that it is not taken for keys.
constexpr char pasteMarksOn[] = "\x1b[?2004h";
constexpr char pasteMarksOff[] = "\x1b[?2004l";
// Mouse reports in the SGR form, of presses and releases (the wheel's too).
constexpr char mouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char mouseOff[] = "\x1b[?1006l\x1b[?1000l";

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

// The sequence that names the terminal's window: the text with every control
// character (a file's name may hold any) shown as '?', so that no name can
// send the terminal a sequence of its own.
std::string windowTitle(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        const bool c1 = c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (c < 0x20 || c == 0x7F || c1) {
            shown += '?';
            at += c1;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return "\x1b]2;" + shown + "\x07";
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

// The terminal's size; the PC screen's when it cannot tell.
TerminalSize sizeOrScreen() { return terminalSize().value_or(TerminalSize{}); }

}  // namespace

Terminal::Terminal(pc::Pc& machine, int escDelayMs, const HostStatus& status, ProgramHooks hooks, StartKeys startKeys)
    : machine_(&machine),
      escDelayMs_(escDelayMs),
      status_(status),
      hooks_(hooks),
      abilities_(knownTerminal()),
      glyphs_(abilities_),
      output_(abilities_, glyphs_),
      picture_(status),
      startKeys_(std::move(startKeys)) {
    ::tcgetattr(STDIN_FILENO, &originalMode);
    const std::string restore = restoreSequence();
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
    std::string start = abilities_.enterScreen + extendedKeysOn + pasteMarksOn + (status_.mouse ? mouseOn : "");
    if (abilities_.keepsTitle) start += windowTitle("ched: " + status_.fileName);
    writeAll(start.data(), start.size());
    followSize();
}

// What gives the terminal back as it was: the modes the editing asked for ended.
std::string Terminal::restoreSequence() {
    std::string restore;
    output_.finish(restore);
    return restore + extendedKeysOff + pasteMarksOff + (status_.mouse ? mouseOff : "") + abilities_.leaveScreen;
}

Terminal::~Terminal() {
    const std::string restore = restoreSequence();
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
    writeAll(clearScreen, sizeof clearScreen - 1);
    output_.cleared(size.rows, size.cols);
    picture_.resize(size.rows, size.cols);
}

// Sends, in one write, what the terminal needs to show the picture.
void Terminal::draw() {
    if (status_.journalTrouble != troubleSaid_) {  // said once, when it arises
        troubleSaid_ = status_.journalTrouble;
        if (!troubleSaid_.empty()) {
            picture_.say("No journal kept: " + troubleSaid_);
            beep();
        }
    }
    std::string bytes;
    output_.draw(picture_.take(*machine_, atKeyLoop()), bytes);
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
    }
    return true;
}

// Queues the keys that type the paste, or shows why it is refused: at the key
// loop, into the text as the view shows it once the keys before are typed.
bool Terminal::typePaste(const std::string& bytes, bool atLoop, std::vector<std::uint16_t> before,
                         const std::optional<keyboard::EditorView>& view, const std::vector<std::uint16_t>& after,
                         bool joinsStep) {
    const int column = view ? view->cursorCol - view->windowLeft : 0;
    const std::optional<staging::StagedPaste> staged =
        staging::stagePaste(bytes, *status_.characters, status_.pasteTabWidth, column);
    keyboard::PastePlan plan;
    if (!view)
        plan.refusal = "The paste came before the editor was ready";
    else if (!atLoop || view->tabsMode)
        plan.refusal = "A paste goes into the text: finish this first";
    else if (!staged)
        plan.refusal = pasteRefusal(status_.characters->charset());
    else
        plan = keyboard::pasteKeys(*view, *staged);
    picture_.say(plan.refusal);
    if (!plan.refusal.empty()) {
        writeAll("\a", 1);
        return false;
    }
    before.insert(before.end(), plan.keys.begin(), plan.keys.end());
    queued_.typePaste(before, bytes, column, plan.joinsLine, after, joinsStep);
    return true;
}

void Terminal::beep() const { writeAll("\a", 1); }

// A typed character beyond ASCII is typed as the code that stands for it in
// the text, given one now if need be; where the file's character set has no
// form for it (so that a file never holds two encodings), or no code can
// stand for it, it is refused: said and beeped.
void Terminal::typeCharacter(char32_t c) {
    staging::CharacterMap& characters = *status_.characters;
    const bool fileHasIt = staging::encodedIn(c, characters.charset()).has_value();
    const std::optional<std::uint8_t> code = fileHasIt ? characters.codeFor(c) : std::nullopt;
    if (code) {
        queued_.typeAsUsers({*code});
        return;
    }
    if (!fileHasIt)
        picture_.say(staging::characterRefusal(c, characters.charset()));
    else if (staging::standsAlone(c))
        picture_.say(staging::messageForm(c) + ": every code for new characters is taken; shown as ■, not typed");
    else
        picture_.say("That character joins the one before it; not typed alone");
    beep();
}

bool Terminal::keyWaiting() {
    if (startKeys_ && status_.editor) {
        queued_.typeFirst(startKeys_());
        startKeys_ = nullptr;
    }
    for (;;) {
        if (stopAsked() || !queued_.empty() || turnAsked_) return true;
        if (resized.exchange(false)) followSize();
        if (input_.hasKey() && input_.peekKey() == keyboard::pasteKeyWord) {
            input_.takeKey();
            typePaste(input_.takePaste(), atKeyLoop(), {}, status_.editor, {});
            continue;
        }
        if (input_.hasKey() && input_.peekKey() == keyboard::mouseKeyWord) {
            input_.takeKey();
            moveForMouse(input_.takeMouse());
            continue;
        }
        if (input_.hasKey() && input_.peekKey() == keyboard::characterKeyWord) {
            input_.takeKey();
            typeCharacter(input_.takeCharacter());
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
    loopWaitsAtRead_ = status_.loopWaits;
    queued_.readElsewhere();
    if (stopAsked()) return stopAnswer();
    if (!queued_.empty()) return queued_.take();
    if (std::exchange(turnAsked_, false)) return console::keys::hostTurn;
    const std::uint16_t key = input_.takeKey();
    picture_.say("");
    return key;
}

}  // namespace terminal
