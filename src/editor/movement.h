#pragma once
// Keys that move only the cursor or the view.
#include <cstdint>
#include <optional>

#include "editor/session_state.h"

namespace editor {

Cursor cursorUp(Session& s, Cursor cursor);
Cursor cursorDown(Session& s, Cursor cursor);
Cursor cursorLeft(Session& s, Cursor cursor);
Cursor cursorRight(Session& s, Cursor cursor);
Cursor lineHome(Session& s, Cursor cursor);
Cursor lineEndKey(Session& s, Cursor cursor);
Cursor wordLeft(Session& s, Cursor cursor);
Cursor wordRight(Session& s, Cursor cursor);
Cursor screenTopRow(Session& s, Cursor cursor);
Cursor screenLastRow(Session& s, Cursor cursor);
Cursor pageUp(Session& s, Cursor cursor);
Cursor pageDown(Session& s, Cursor cursor);
Cursor fileTop(Session& s, Cursor cursor);
Cursor fileBottom(Session& s, Cursor cursor);

// The word scans of the word moves, from byte p of the current line with n
// bytes available up to the right margin (or down to the left margin): the
// start of the next word, or of the word before p; nothing when there is none.
std::optional<std::uint16_t> nextWordStart(const Session& s, std::uint16_t p, int n);
std::optional<std::uint16_t> previousWordStart(const Session& s, std::uint16_t p, int n);

// The last non-blank byte between the margins (the left-margin byte on a blank line):
// sets cursorPtr to it and returns its column.
int lineEndPos(Session& s);

void viewEnd(Session& s);
void viewFrom(Session& s, int top);

}  // namespace editor
