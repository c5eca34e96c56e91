#pragma once
// The modes a user wants to begin in, reached with the editor's own keys from
// the state it starts in: the toggles pressed only where the mode differs, the
// left margin moved through the ruler in TABS mode.
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/session_state.h"

namespace launch {

struct StartModes {
    std::optional<bool> insert, enter, onText;  // insert mode, ENTER mode, the cursor on the text
    std::optional<int> leftMargin;               // 1 = the window's first column
};

std::vector<std::uint16_t> startModeKeys(const editor::Session& s, const StartModes& modes);

}  // namespace launch
