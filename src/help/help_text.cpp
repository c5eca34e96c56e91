/*
 * Keeps the F1 help screen as one array of NUL-ended lines set end to end, and records in the
 * session where each line starts, so the help display can reach any line by its number without
 * scanning. Section breaks are empty lines, each a lone NUL.
 */
#include "help/help_text.h"

#include <cstring>

namespace help {

// Arrows and bars are PC characters: 0x18 up, 0x19 down, 0x1A right, 0x1B left, 0xB3 bar.
const char helpText[] =
    "FUNCTION KEYS\0"
    "F1  - HELP\0"
    "F2  - INS line below\0"
    "F3  - ENTER key tgle\0"
    "F4  - QUIT\0"
    "F5  - DELETE line\0"
    "F6  - ERASE line end\0"
    "F7  - SPLIT line\0"
    "F8  - TABS\0"
    "F9  - FILE\0"
    "F10 - EXEC CMND LINE\0"
    "\0"
    "COMMAND LINE\0"
    "/str - Find str-blw\0"
    "-/str- Find str-abv\0"
    "nn   - Fwd  nn lines\0"
    "-nn  - Bkwd nn lines\0"
    "\0"
    "BLOCK CONTROLS\0"
    "Alt-l  mark line(s)\0"
    "Alt-u  Unblock\0"
    "----\0"
    "Alt-c  Copy block\0"
    "Alt-d  Delete block\0"
    "Alt-j  Justify block\0"
    "Alt-m  Move block\0"
    "Alt-r  Reformat\0"
    "Alt-s  Small letters\0"
    "Alt-t  Tall (caps)\0"
    "Alt-v  Center Text \0"
    "\0"
    "PRINT PAGING\0"
    "Alt-p  User Paging\0"
    "^p --  Auto Paging\0"
    "^p^d   Del Auto-pgng\0"
    "\0"
    "MISCELLANEOUS\0"
    "Alt-i  Ins line-blw\0"
    "Alt-a  Ins line-abv\0"
    "Alt-e  Erase end lin\0"
    "Alt-g  GraphChar tgl\0"
    "Alt-x  ENTER toggle\0"
    "Alt-w  Wrap word tgl\0"
    "\x1B----  Del prev char\0"
    "Ins  - Insert toggle\0"
    "Del  - Delete char\0"
    "\0"
    "CURSOR CONTROL\0"
    "\x1A    - Right one char\0"
    "\x1B    - Left one char\0"
    "\x18    - Up one line\0"
    "\x19    - Down one line\0"
    "^\x1B   - Previous word\0"
    "^\x1A   - Next word\0"
    "Home - Start of line\0"
    "End  - End of line\0"
    "-\x1A\xB3  - Right one tab\0"
    "\xB3\x1B-  - Left one tab\0"
    "^Home- Top of screen\0"
    "^End - Btm of screen\0"
    "\0"
    "SCREEN CONTROL\0"
    "PgUp - Up one screen\0"
    "PgDn - Dn one screen\0"
    "^PgDn- Bttm of file\0"
    "^PgUp- Top of file";

void buildHelpIndex(editor::Session& s) {
    const char* line = helpText;
    // Runs helpLineCount times, once per line; the last line needs no written NUL, since the
    // array's own terminator ends it.
    for (int i = 0; i <= helpLastLine; ++i) {
        s.helpIndex[i] = line;
        // Steps over the line and its NUL: "FUNCTION KEYS" has 13 characters, so the next line
        // starts 14 bytes on; an empty line moves on one byte.
        line += std::strlen(line) + 1;
    }
}

}  // namespace help
