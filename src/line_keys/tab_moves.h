#pragma once
// Tab and Shift-Tab at stops every few columns: the editor's ruler holds at
// most thirteen tab stops, so with a narrow tab width the editor's Tab would
// jump from the last of them to the right margin. The host moves the cursor
// to the stops itself, with the editor's Right and Left.
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/session_state.h"

namespace line_keys {

// The moves that stand for Tab or Shift-Tab in the text, at stops every
// tabWidth columns from the left margin, never past the margins; nothing for
// any other key, or where the editor's own key does the same (at a margin, or
// outside them).
std::optional<std::vector<std::uint16_t>> tabMoves(std::uint16_t key, const editor::Session& s, int tabWidth);

}  // namespace line_keys
