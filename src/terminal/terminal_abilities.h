#pragma once
// What the terminal can do, from its terminfo description and the locale:
// colours, the editing sequences that save bytes, the cursor's looks, the
// alternate screen, and its line-drawing characters.
#include <optional>
#include <string>

namespace terminal {

struct TerminalAbilities {
    int colours = 8;
    bool utf8 = true;          // the locale writes UTF-8
    bool insertChars = false;  // ICH: shift the rest of a row right
    bool deleteChars = false;  // DCH: shift it left
    bool repeatChar = false;   // REP: the last character again, n times
    bool eraseChars = false;   // ECH: blank n cells where the cursor stands, which stays
    std::string hideCursor, showCursor;
    std::string saveCursor, restoreCursor;  // with its attributes and character set; empty when not so

    std::string cursorStyle;  // DECSCUSR-like, one parameter (2 block, 4 underline); empty when unknown
    std::string cursorStyleReset;
    std::string enterScreen, leaveScreen;  // the alternate screen
    bool keepsTitle = false;  // entering the alternate screen keeps the window's title, and leaving puts it back
    std::string lineDrawingOn, lineDrawingOff;
    std::string lineDrawingMap;  // terminfo's acsc: pairs of a VT100 line-drawing letter and what to send for it

    // Reads the description of $TERM; nothing when the terminal is not known.
    static std::optional<TerminalAbilities> ofTerminal();

    // The cursor style sequence for a DECSCUSR parameter, if the terminal has one.
    std::string cursorStyleFor(int style) const;
};

}  // namespace terminal
