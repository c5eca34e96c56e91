#pragma once
// What `ched FILE`'s options ask for, checked and resolved once at the start:
// the window, the option word, the command tail and what the editor is given
// for them, the text's form and the start.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/edit_options.h"
#include "disk/opened_file.h"
#include "launch/start_modes.h"
#include "staging/text_form.h"
#include "startup/invocation.h"
#include "terminal/terminal.h"

namespace editing {

// Everything the options ask for of the file opened.
struct EditPlan {
    std::filesystem::path file;
    std::uint16_t optionWord{};
    bool windowGiven{};  // else fitted to the terminal
    std::optional<staging::LineEnds> eol;
    staging::Encoding encoding{};
    terminal::TerminalSize terminal;       // as it was at the start: the window chosen for it stays
    launch::StartModes start;              // the modes the editor is brought to before the user's first key
    std::vector<std::uint16_t> startKeys;  // typed after them
    launch::KeyBindings keys;              // keys the settings bind to actions
    std::optional<int> line;               // +LINE: the file's line to start on
    int escDelayMs{};                      // ms a lone Esc waits for the rest of a key sequence
    bool mono{};                           // a monochrome adapter
    std::vector<std::string> notices;      // shown when the editor starts
    bool ready{};                          // the ready start: Enter splits lines, the keys other editors have
    int tabWidth{};                        // the file's tabs given as blanks to every tabWidth columns; 0: as tabs
    int rowWidth{};                        // long lines given to end their rows at blanks; 0: cut by the editor
    int indentWidth{};                     // blanks a marked line's indentation level takes; 0: found from the file
    std::string comment;                   // what begins a line comment in the file
    bool wrapsEndLines{};                  // word wrap ends lines (a git message's) rather than going on in rows
    bool mouse{};                          // clicks and the wheel move the cursor (the ready start's)
    cli::Window window;                    // 1-based, as the host protocol has it
    editor::SessionArgs session;           // what the editor is given for the window and the option word
    std::vector<std::uint8_t> tail;        // the command tail: the file's name on drive C, the option word, the window

    // How wide the editor's lines are in the window.
    int lineWidth() const { return session.windowRight - session.windowLeft + 1; }
};

// The plan for options already checked (cli::checkEditOptions) and a
// terminal of this size: made once, and not changed afterwards.
EditPlan plan(const cli::EditOptions& o, const disk::OpenedFile& opened, terminal::TerminalSize terminal);

// The name the editor sees: the file's own when DOS can carry it unchanged,
// otherwise a stand-in (blanks would be dropped, a leading dot would hide it).
std::string editorName(const std::filesystem::path& file);

// The largest window a terminal of rows x cols shows, up to the whole
// screen and no smaller than the least window. A window without a border
// leaves the terminal's last column to the marks of rows whose line goes on
// in the next row.
cli::Window windowForTerminal(int rows, int cols, bool readOnly, bool noBorder = false);

}  // namespace editing
