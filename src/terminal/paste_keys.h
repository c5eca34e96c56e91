#pragma once
// The keys that type a pasted text into the editor as new text, whatever its
// modes: in text mode the pasted lines go in as new lines before the cursor's
// line (nothing is overwritten), text without a line end is inserted at the
// cursor; the modes, margins and ruler are as they were afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/session_state.h"

namespace terminal {

struct PastePlan {
    std::vector<std::uint16_t> keys;
    std::string refusal;  // why nothing is typed, when the paste does not fit
};

// pasted: code page 437 text, its lines ended by CR LF, LF or CR.
PastePlan pasteKeys(const editor::Session& s, editor::Cursor cursor, const std::string& pasted);

}  // namespace terminal
