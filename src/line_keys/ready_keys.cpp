#include "line_keys/ready_keys.h"

#include <algorithm>

#include "console/key_words.h"

namespace line_keys {

namespace {

namespace k = console::keys;

// Right or Left to the next or the previous stop, never past the margins.
std::optional<std::vector<std::uint16_t>> tabMoves(std::uint16_t key, int left, int right, int col, int tabWidth) {
    if (key == k::tab && col < right) {
        const int stop = std::min(left + ((col - left) / tabWidth + 1) * tabWidth, right);
        return std::vector<std::uint16_t>(static_cast<std::size_t>(stop - col), k::right);
    }
    if (key == k::shiftTab && col > left) {
        const int stop = left + (col - left - 1) / tabWidth * tabWidth;
        return std::vector<std::uint16_t>(static_cast<std::size_t>(col - stop), k::left);
    }
    return std::nullopt;
}

bool blankRow(const editor::Session& s) {
    for (int at = s.lineStart; at <= s.lineEnd; ++at)
        if (s.at(at) != ' ') return false;
    return true;
}

}  // namespace

std::optional<std::vector<std::uint16_t>> readyStartKeys(std::uint16_t key, const editor::Session& s, int tabWidth) {
    if (s.commandMode || s.tabsMode) return std::nullopt;
    const int left = s.marginIndent, right = s.lineWidth - 1 - s.marginTail, col = s.cursorPtr - s.lineStart;
    if (col < left || col > right) return std::nullopt;
    if (key == k::end && blankRow(s)) return std::vector<std::uint16_t>{k::home};
    return tabMoves(key, left, right, col, tabWidth);
}

}  // namespace line_keys
