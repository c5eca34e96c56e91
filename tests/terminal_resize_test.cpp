// The terminal front end on a pseudo-terminal of the test's own, which no
// process has for its controlling terminal: a size change sends no signal, as
// when the signal of a real resize has not come yet; keys are read as the
// editor's waits would read them.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "app/terminal_links.h"
#include "console/key_words.h"
#include "launch/key_script.h"
#include "pc/pc.h"
#include "support.h"
#include "terminal/terminal.h"

namespace {

// Standard input and output on a new pseudo-terminal while it lives.
class OwnTerminal {
public:
    OwnTerminal(unsigned short rows, unsigned short cols) {
        const winsize size{rows, cols, 0, 0};
        ::openpty(&master_, &slave_, nullptr, nullptr, &size);
        savedIn_ = ::dup(STDIN_FILENO);
        savedOut_ = ::dup(STDOUT_FILENO);
        ::dup2(slave_, STDIN_FILENO);
        ::dup2(slave_, STDOUT_FILENO);
        ::setenv("TERM", "xterm-256color", 1);
    }
    ~OwnTerminal() {
        ::dup2(savedIn_, STDIN_FILENO);
        ::dup2(savedOut_, STDOUT_FILENO);
        for (int fd : {savedIn_, savedOut_, slave_, master_}) ::close(fd);
    }
    OwnTerminal(const OwnTerminal&) = delete;
    OwnTerminal& operator=(const OwnTerminal&) = delete;

    void resize(unsigned short rows, unsigned short cols) {
        const winsize size{rows, cols, 0, 0};
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    void type(const std::string& bytes) {
        EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

private:
    int master_ = -1, slave_ = -1, savedIn_ = -1, savedOut_ = -1;
};

// Keys typed once a too-small terminal is large enough are kept, even before
// the resize signal arrives.
TEST(TerminalResize, KeysTypedAfterEnlargingAreKept) {
    OwnTerminal tty(20, 60);
    pc::Pc machine;
    const terminal::HostStatus status;
    terminal::Terminal terminal(machine, 25, status);
    tty.resize(30, 100);
    tty.type("x\x1b[20~");  // x, then F9, which a small screen takes too
    ASSERT_TRUE(terminal.keyWaiting());
    EXPECT_EQ(terminal.readKey(), launch::typedKey('x'));
}

// Once the program lent the terminal says ched is asked to stop, every wait is
// answered, F9 and Esc in turn, so that the editor files the text wherever it waits.
TEST(TerminalHooks, AStopIsAnsweredWithF9AndEscInTurn) {
    OwnTerminal tty(30, 100);
    pc::Pc machine;
    const terminal::HostStatus status;
    terminal::Terminal terminal(machine, 25, status, {[] { return true; }, nullptr});
    tty.type("x");  // typed, but the stop comes first
    ASSERT_TRUE(terminal.keyWaiting());
    EXPECT_EQ(terminal.readKey(), console::keys::f9);
    EXPECT_EQ(terminal.readKey(), console::keys::esc);
    EXPECT_EQ(terminal.readKey(), console::keys::f9);
}

void (*crashRestore)() = nullptr;

// What gives the terminal back on a crash is lent while the terminal is raw, and withdrawn when it is given back.
TEST(TerminalHooks, TheCrashRestoreIsLeftOnlyWhileTheTerminalLives) {
    OwnTerminal tty(30, 100);
    pc::Pc machine;
    const terminal::HostStatus status;
    {
        terminal::Terminal terminal(machine, 25, status, {nullptr, [](void (*restore)()) { crashRestore = restore; }});
        EXPECT_NE(crashRestore, nullptr);
    }
    EXPECT_EQ(crashRestore, nullptr);
}

// The terminal on its own pseudo-terminal, reading keys for an editor session
// on a one-line text.
struct KeysForTheEditor {
    KeysForTheEditor() { status.editor = app::editorViewOf(bench.s, {0, 0}); }
    OwnTerminal tty{30, 100};
    test::SessionBench bench{"x\r\n"};
    terminal::HostStatus status;
    terminal::Terminal terminal{*bench.machine, 25, status};
    std::tuple<OwnTerminal&, terminal::HostStatus&, terminal::Terminal&> parts() { return {tty, status, terminal}; }
};

// A bracketed paste's keys tell their part, so that the paste is one step to undo.
TEST(TerminalKeys, APastesKeysTellTheirFirstAndTheRest) {
    KeysForTheEditor keys;
    auto [tty, status, terminal] = keys.parts();
    using Part = keyboard::QueuedKeys::PastePart;
    tty.type("\x1b[200~ab\ncd\x1b[201~q");
    ++status.loopWaits;  // the key loop waits
    std::vector<Part> parts;
    while (terminal.keyWaiting()) {
        const std::uint16_t key = terminal.readKey();
        parts.push_back(terminal.queued().pastePart());
        if (key == launch::typedKey('q')) break;  // the q typed after the paste
    }
    ASSERT_GE(parts.size(), 3u);
    EXPECT_EQ(parts.front(), Part::first);
    EXPECT_EQ(std::count(parts.begin(), parts.end(), Part::rest), static_cast<long>(parts.size()) - 2);
    EXPECT_EQ(parts.back(), Part::none);
}

// A paste that arrives while a question, a prompt or help waits for its key,
// or in TABS mode, types nothing.
TEST(TerminalKeys, APasteOnlyGoesIntoTheText) {
    KeysForTheEditor keys;  // one terminal a test: the terminal library keeps the first one set up
    auto [tty, status, terminal] = keys.parts();
    tty.type("\x1b[200~abc\n\x1b[201~q");  // while a question waits: no key loop wait since the last key
    ASSERT_TRUE(terminal.keyWaiting());
    EXPECT_EQ(terminal.readKey(), launch::typedKey('q')) << "the paste typed keys";  // the q typed after it
    status.editor->tabsMode = 1;
    ++status.loopWaits;  // at the key loop, yet in TABS mode
    tty.type("\x1b[200~abc\n\x1b[201~q");
    ASSERT_TRUE(terminal.keyWaiting());
    EXPECT_EQ(terminal.readKey(), launch::typedKey('q')) << "the paste typed keys in TABS mode";
}

}  // namespace
