#pragma once
// What `ched FILE`'s options ask for, checked once: the window, the option
// word and the text's form, and what follows from them for the editor.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/edit_options.h"
#include "disk/opened_file.h"
#include "host/invocation.h"
#include "launch/start_modes.h"
#include "staging/text_form.h"
#include "terminal/terminal.h"

namespace editing {

// Everything the options ask for, checked before anything else happens.
struct EditPlan {
    std::filesystem::path file;
    std::uint16_t optionWord;
    std::optional<std::string> window;
    bool noBorder;
    std::optional<staging::LineEnds> eol;
    staging::Encoding encoding;
    terminal::TerminalSize terminal;  // as it was at the start: the window chosen for it stays
    launch::StartModes start;         // the modes the editor is brought to before the user's first key
    bool enterSplits;                 // Enter inside a line's text splits it there
    int tabWidth;                     // the file's tabs given as blanks to every tabWidth columns; 0: as tabs
};

EditPlan plan(const cli::EditOptions& o);

// The name the editor sees: the file's own when DOS can carry it unchanged,
// otherwise a stand-in (blanks would be dropped, a leading dot would hide it).
std::string editorName(const std::filesystem::path& file);

// The window the editor runs in, 1-based and as the host protocol has it.
cli::Window windowFor(const EditPlan& p, const disk::OpenedFile& opened);
host::WindowRect windowOf(const EditPlan& p, const disk::OpenedFile& opened);

// What the editor's lines are wide in the window.
int lineWidthOf(const EditPlan& p, const disk::OpenedFile& opened);

// The largest window (TOP,LEFT,BOTTOM,RIGHT) a terminal of rows x cols shows,
// up to the whole screen and no smaller than the least window. A window
// without a border leaves the terminal's last column to the marks of rows
// whose line goes on in the next row.
std::string windowForTerminal(int rows, int cols, bool readOnly, bool noBorder = false);

// The command tail for the editor: the file's name on drive C, the option word and the window.
std::vector<std::uint8_t> tailFor(const EditPlan& p, const disk::OpenedFile& opened);

}  // namespace editing
