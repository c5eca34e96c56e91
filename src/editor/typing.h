#pragma once
// Typing and the single-key editing commands inside one line.
#include <cstdint>

#include "editor/session_state.h"

namespace editor {

// The typing step of the key loop for a key that is not in the key table.
Cursor typeKey(Session& s, Cursor cursor, std::uint16_t keyWord);

Cursor overwriteCharacter(Session& s, Cursor cursor, std::uint8_t ch);
Cursor insertCharacter(Session& s, Cursor cursor, std::uint8_t ch);

Cursor deletePreviousCharacter(Session& s, Cursor cursor);
Cursor deleteCharacter(Session& s, Cursor cursor);
Cursor toggleInsert(Session& s, Cursor cursor);
Cursor toggleGraphic(Session& s, Cursor cursor);
Cursor toggleWrap(Session& s, Cursor cursor);
Cursor toggleEnter(Session& s, Cursor cursor);

}  // namespace editor
