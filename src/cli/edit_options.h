#pragma once
// The options of `ched FILE` as given, and the checks of their values: what
// the command line, the settings file and a journal all fill in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "launch/key_actions.h"
#include "launch/start_modes.h"
#include "staging/text_form.h"

namespace cli {

struct EditOptions {
    std::string file;
    std::string colour = "0x07";
    bool reverse = false, noBorder = false, bios = false, mono = false;
    int flow = 2;                       // keep the lines as they are, wrap while typing
    std::optional<std::string> window;  // fitted to the terminal unless given
    std::string eol;
    std::string encoding = "auto";
    int escDelayMs = 25;
    bool classic = false;        // the editor's own start rather than the ready one
    int tabWidth = 8;            // the ready start's tab stops
    std::string tabKey = "tab";  // what Tab does in insert mode in the ready start: tab or move
    bool tabsToSpaces = false;   // there Tab types blanks up to the next stop instead
    bool noMouse = false;        // the terminal keeps the mouse to itself (selecting text) in the ready start
    bool noAutoIndent = false;   // there Enter begins the new line on the left margin
    int rightMargin = 0;         // the column word wrap breaks after; 0: the window's last (72 in a git message)
    int indentWidth = 0;         // blanks a block's indentation level takes; 0: found from the file
    std::string comment;         // what begins a line comment; empty: by the file's name
    std::optional<int> line;     // +LINE: the file's line to start on
    launch::StartModes start;    // the modes to begin in
    std::vector<std::uint16_t> startKeys;  // typed after them
    launch::KeyBindings keys;              // keys the settings bind to actions
    std::vector<std::string> notices;      // shown when the editor starts
};

struct Window {
    int top = 0, left = 0, bottom = 0, right = 0;  // 1-based, inclusive
    bool operator==(const Window&) const = default;
};

// Throws std::invalid_argument when an option's value is not one ched takes.
void checkEditOptions(const EditOptions& options);

// Each value in the form the host takes it; each throws
// std::invalid_argument naming the option when the value is not one ched takes.
Window parseWindow(const std::string& text);
std::uint16_t optionWordOf(const EditOptions& o);
std::optional<staging::LineEnds> lineEndsOf(const std::string& text);
staging::Encoding encodingOf(const std::string& text);

// The modes the editor is brought to before the user's first key: the
// ready start with the settings' start table over it, or under --classic the
// editor's own start with only what the table asks.
launch::StartModes startModesOf(const EditOptions& o);

// The tab width the file's tabs are given to the editor with as blanks; 0
// where the editor is to expand them itself.
int stagedTabWidth(const EditOptions& o);

// Takes a +LINE argument out of the arguments (the program's name first),
// wherever it stands; nothing when there is none.
std::optional<int> takeLineArgument(std::vector<std::string>& args);

// The options of `ched FILE`, each writing into options.
std::vector<Option> editOptionTable(EditOptions& options);

}  // namespace cli
