#pragma once
// What ched lends the terminal: a copy of the editor's state at a key wait,
// and the stop signal and crash cleanup of its disk handling.
#include "editor/session_state.h"
#include "keyboard/editor_view.h"
#include "origins/origin_shadow.h"
#include "terminal/terminal.h"

namespace app {

// shadow, when given, tells the rows of the cursor's line above its row, and
// the file line the status row stands for, counted from firstLine, the text's first.
keyboard::EditorView editorViewOf(const editor::Session& s, editor::Cursor cursor,
                                  const origins::OriginShadow* shadow = nullptr, long firstLine = 1);

terminal::ProgramHooks terminalHooks();

// Whether the text row `row` of the emulated screen holds a record whose line
// goes on in the next one (not the START and END lines).
bool rowGoesOn(const editor::Session& s, const origins::OriginShadow& shadow, int row);

}  // namespace app
