#include "line_keys/ready_keys.h"

#include <algorithm>

#include "console/key_words.h"
#include "launch/key_script.h"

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

// A word deleted: back over the blanks before the cursor and the word before
// them (Backspace), or on over the rest of the word at the cursor and the
// blanks after it (Del), within the row. A key that deletes nothing is given
// as Backspace or Del alone, which does nothing there either: never as the
// editor's Ctrl-Backspace, which types a control byte.
std::vector<std::uint16_t> wordDeleted(bool before, const editor::Session& s, int left, int right, int col) {
    const auto blankAt = [&s](int c) { return s.at(s.lineStart + c) == ' '; };
    int at = col;
    if (before) {
        while (at > left && blankAt(at - 1)) --at;
        while (at > left && !blankAt(at - 1)) --at;
    } else {
        while (at <= right && !blankAt(at)) ++at;
        while (at <= right && blankAt(at)) ++at;
    }
    return std::vector<std::uint16_t>(static_cast<std::size_t>(std::max(1, std::abs(col - at))),
                                      before ? k::backspace : k::del);
}

}  // namespace

std::optional<std::vector<std::uint16_t>> readyStartKeys(std::uint16_t key, const editor::Session& s,
                                                         const launch::StartModes& modes) {
    if (s.commandMode || s.tabsMode) return std::nullopt;
    const int left = s.marginIndent, right = s.lineWidth - 1 - s.marginTail, col = s.cursorPtr - s.lineStart;
    const int tabWidth = modes.tabWidth.value_or(8);
    if (col < left || col > right) return std::nullopt;
    if (key == k::tab && s.insertMode && modes.tabKey == launch::TabKey::spaces)
        return std::vector<std::uint16_t>(static_cast<std::size_t>(tabWidth - (col - left) % tabWidth),
                                          launch::typedKey(' '));
    if (key == k::end && blankRow(s)) return std::vector<std::uint16_t>{k::home};
    if (key == k::ctrlBackspace) return wordDeleted(true, s, left, right, col);
    if (key == k::ctrlDel || key == k::altDel) return wordDeleted(false, s, left, right, col);
    return tabMoves(key, left, right, col, tabWidth);
}

}  // namespace line_keys
