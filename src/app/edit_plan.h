#pragma once
// What `ched FILE`'s options ask for, checked once: the window, the option
// word and the text's form, and what follows from them for the editor.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/edit_command.h"
#include "disk/opened_file.h"
#include "host/invocation.h"
#include "launch/start_modes.h"
#include "origins/text_form.h"
#include "terminal/terminal.h"

namespace app {

struct Window {
    int top, left, bottom, right;  // 1-based, inclusive
};

// Everything the options ask for, checked before anything else happens.
struct EditPlan {
    std::filesystem::path file;
    std::uint16_t optionWord;
    std::optional<std::string> window;
    bool noBorder;
    std::optional<origins::LineEnds> eol;
    origins::Encoding encoding;
    terminal::TerminalSize terminal;  // as it was at the start: the window chosen for it stays
    launch::StartModes start;         // the modes the editor is brought to before the user's first key
    bool enterSplits;                 // Enter inside a line's text splits it there
    int tabWidth;                     // the file's tabs given as blanks to every tabWidth columns; 0: as tabs
};

EditPlan plan(const EditOptions& o);

// The name the editor sees: the file's own when DOS can carry it unchanged,
// otherwise a stand-in (blanks would be dropped, a leading dot would hide it).
std::string editorName(const std::filesystem::path& file);

// The window the editor runs in, 1-based and as the host protocol has it.
Window windowFor(const EditPlan& p, const disk::OpenedFile& opened);
host::WindowRect windowOf(const EditPlan& p, const disk::OpenedFile& opened);

// What the editor's lines are wide in the window.
int lineWidthOf(const EditPlan& p, const disk::OpenedFile& opened);

// The command tail for the editor: the file's name on drive C, the option word and the window.
std::vector<std::uint8_t> tailFor(const EditPlan& p, const disk::OpenedFile& opened);

}  // namespace app
