#pragma once
// Line blocks: a run of whole lines marked with Alt-L, copied, moved or deleted
// after the cursor line, or unmarked.
#include "editor/session_state.h"

namespace blocks {

editor::Cursor markBlockLine(editor::Session& s, editor::Cursor cursor);  // Alt-L
editor::Cursor unmarkBlock(editor::Session& s, editor::Cursor cursor);    // Alt-U
editor::Cursor copyBlockKey(editor::Session& s, editor::Cursor cursor);   // Alt-C
editor::Cursor moveBlock(editor::Session& s, editor::Cursor cursor);      // Alt-M
editor::Cursor deleteBlock(editor::Session& s, editor::Cursor cursor);    // Alt-D

// Refuses with "No block defined   " when no block is marked.
void requireBlock(editor::Session& s);

// The block's size in bytes and its number of lines.
int blockBytes(const editor::Session& s);
int blockLines(const editor::Session& s);

}  // namespace blocks
