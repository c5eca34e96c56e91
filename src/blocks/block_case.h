#pragma once
// Alt-S and Alt-T: the block's letters made small or capital.
#include "editor/session_state.h"

namespace blocks {

editor::Cursor smallLetters(editor::Session& s, editor::Cursor cursor);    // Alt-S
editor::Cursor capitalLetters(editor::Session& s, editor::Cursor cursor);  // Alt-T

}  // namespace blocks
