#pragma once
// What ched lends the terminal: a copy of the editor's state at a key wait,
// and the stop signal and crash cleanup of its disk handling.
#include "editor/session_state.h"
#include "terminal/editor_view.h"
#include "terminal/terminal.h"

namespace app {

terminal::EditorView editorViewOf(const editor::Session& s, editor::Cursor cursor);

terminal::ProgramHooks terminalHooks();

}  // namespace app
