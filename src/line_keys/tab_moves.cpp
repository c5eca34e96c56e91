/*
 * Turns Tab and Shift-Tab in the text into runs of the editor's Right and Left that reach stops
 * every tabWidth columns from the left margin.
 */
#include "line_keys/tab_moves.h"

#include "console/key_words.h"

namespace line_keys {

namespace k = console::keys;

std::optional<std::vector<std::uint16_t>> tabMoves(std::uint16_t key, const editor::Session& s, int tabWidth) {
    if ((key != k::tab && key != k::shiftTab) || s.commandMode || s.tabsMode) return std::nullopt;
    const int left = s.marginIndent, right = s.lineWidth - 1 - s.marginTail, col = s.cursorPtr - s.lineStart;
    if (col < left || col > right) return std::nullopt;
    if (key == k::tab && col < right) {
        // With left 2 and tabWidth 4, col 5 gives stop 6 (one Right). A stop past the right margin
        // is cut to it.
        const int stop = std::min(left + ((col - left) / tabWidth + 1) * tabWidth, right);
        return std::vector<std::uint16_t>(static_cast<std::size_t>(stop - col), k::right);
    }
    if (key == k::shiftTab && col > left) {
        // The minus one sends a cursor already on a stop back to the one before: from col 6,
        // (6-2-1)/4 is 0, so the stop is 2 (four Lefts).
        const int stop = left + (col - left - 1) / tabWidth * tabWidth;
        return std::vector<std::uint16_t>(static_cast<std::size_t>(col - stop), k::left);
    }
    return std::nullopt;
}

}  // namespace line_keys
