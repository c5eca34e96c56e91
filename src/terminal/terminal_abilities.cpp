#include "terminal/terminal_abilities.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cstring>

namespace terminal {

namespace {

// A string capability of the loaded description, or "" when it has none.
std::string capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? std::string() : std::string(value);
}

}  // namespace

std::optional<TerminalAbilities> TerminalAbilities::ofTerminal() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return std::nullopt;
    TerminalAbilities a;
    a.colours = std::max(0, tigetnum(const_cast<char*>("colors")));
    a.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    a.insertChars = !capability("ich").empty();
    a.deleteChars = !capability("dch").empty();
    a.repeatChar = !capability("rep").empty();
    a.eraseChars = !capability("ech").empty();
    a.hideCursor = capability("civis");
    a.showCursor = capability("cnorm");
    if (capability("sc") ==
        "\x1b"
        "7") {  // DEC's save keeps the attributes too, unlike ESC [ s
        a.saveCursor =
            "\x1b"
            "7";
        a.restoreCursor = capability("rc");
    }
    a.cursorStyle = capability("Ss");
    // The style 0 gives the cursor back as the user set the terminal; the
    // terminal descriptions' own reset is often a steady block instead.
    a.cursorStyleReset = a.cursorStyle.empty() ? capability("Se") : a.cursorStyleFor(0);
    a.enterScreen = capability("smcup");
    a.leaveScreen = capability("rmcup");
    a.keepsTitle =
        a.enterScreen.find("\x1b[22;") != std::string::npos && a.leaveScreen.find("\x1b[23;") != std::string::npos;
    a.lineDrawingOn = capability("smacs");
    a.lineDrawingOff = capability("rmacs");
    a.lineDrawingMap = capability("acsc");
    // Everything is copied: the description goes, so that a session that
    // takes a terminal again loads it afresh instead of leaking the last.
    del_curterm(cur_term);
    return a;
}

std::string TerminalAbilities::cursorStyleFor(int style) const {
    if (cursorStyle.empty()) return {};
    return tparm(cursorStyle.c_str(), style, 0, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace terminal
