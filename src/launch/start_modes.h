#pragma once
// The modes a user wants to begin in, reached with the editor's own keys from
// the state it starts in: the toggles pressed only where the mode differs, the
// margins and tab stops set through the ruler in TABS mode.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/session_state.h"

namespace launch {

// What Tab does in insert mode in the text: types a tab, moves to the next
// stop as the editor's Tab does, or types blanks up to it.
enum class TabKey { tab, move, spaces };

struct StartModes {
    std::optional<bool> insert, enter, onText;  // insert mode, ENTER mode, the cursor on the text
    std::optional<int> leftMargin;              // 1 = the window's first column
    // Tab stops every tabWidth columns from the left margin, the right margin
    // on the window's last column; unset keeps the ruler's own stops and right margin.
    std::optional<int> tabWidth;
    std::optional<int> rightMargin{};  // where word wrap and a reformat break; unset: the window's last
    TabKey tabKey = TabKey::move;
    bool autoIndent = false;  // Enter begins the new line with the indentation of the line it came from
};

std::vector<std::uint16_t> startModeKeys(const editor::Session& s, const StartModes& modes);

// The ruler for a left margin (1-based) and a tab width in a line of lineWidth
// columns: L, a T every tabWidth columns after it as long as the ruler's 15
// marks allow, and R on the right margin (1-based; the last column at most).
std::string evenRuler(int lineWidth, int leftMargin, int tabWidth, int rightMargin);

}  // namespace launch
