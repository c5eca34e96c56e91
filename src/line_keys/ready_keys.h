#pragma once
// Keys of the ready start that the host gives the editor as other keys of its
// own, where the editor's would surprise a user of other editors: Tab and
// Shift-Tab at stops every few columns (the editor's ruler holds at most
// thirteen tab stops, so with a narrow tab width its Tab would jump from the
// last of them to the right margin), End on an empty line, which the editor
// takes one column past the left margin, and the word deletions other
// editors have: Ctrl-Backspace (and Alt-Backspace, which terminals send for
// it) deletes the word before the cursor, where the editor would type a
// control byte, Ctrl-Del and Alt-Del the word after it.
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/session_state.h"
#include "launch/start_modes.h"

namespace line_keys {

// The keys that stand for the key in the text, tab stops every so many columns
// from the left margin, Tab in insert mode typing blanks up to the next where
// the modes ask for that (where they ask for a tab the host types it as a
// paste); nothing where the editor's own key does what is meant (a key not
// named above, a move that would go past a margin).
std::optional<std::vector<std::uint16_t>> readyStartKeys(std::uint16_t key, const editor::Session& s,
                                                         const launch::StartModes& modes);

}  // namespace line_keys
