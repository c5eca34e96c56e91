#pragma once
// The command line's two commands: find a string below or above the text
// cursor ("/str", "-/str") and move the view by a number of lines ("nn", "-nn").
#include "editor/session_state.h"

namespace command_line {

// Parses and runs the command line record; posts "CMND not recognized" or
// "NOT FOUND          " when it cannot.
void runCommand(editor::Session& s);

}  // namespace command_line
