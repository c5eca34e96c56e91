#include "launch/start_modes.h"

#include <algorithm>

#include "console/key_words.h"
#include "launch/key_script.h"

namespace launch {

namespace {

namespace k = console::keys;

constexpr int rulerMarks = editor::maxTabStops;

// The editor's ruler with its L moved to the column.
std::string rulerWithLeftMargin(const editor::Session& s, int column) {
    std::string ruler(s.rulerText.begin(), s.rulerText.begin() + s.lineWidth);
    std::replace_if(
        ruler.begin(), ruler.end(), [](char c) { return c == 'L' || c == 'l'; }, ' ');
    ruler[static_cast<std::size_t>(std::clamp(column, 1, s.lineWidth - 1) - 1)] = 'L';
    return ruler;
}

// F8, the ruler typed over the editor's, Enter (TABS mode ends on the text),
// and Home to the new margin.
void typeRuler(const editor::Session& s, const std::string& ruler, std::vector<std::uint16_t>& keys) {
    if (s.insertMode) keys.push_back(k::ins);  // the ruler is typed over
    keys.push_back(k::f8);
    for (const char c : ruler) keys.push_back(typedKey(static_cast<std::uint8_t>(c)));
    keys.insert(keys.end(), {k::enter, k::home});
    if (s.insertMode) keys.push_back(k::ins);
}

}  // namespace

std::string evenRuler(int lineWidth, int leftMargin, int tabWidth) {
    std::string ruler(static_cast<std::size_t>(lineWidth), ' ');
    const int left = std::clamp(leftMargin, 1, lineWidth - 1) - 1, right = lineWidth - 1;
    ruler[static_cast<std::size_t>(left)] = 'L';
    int marks = 2;
    for (int col = left + tabWidth; col < right && marks < rulerMarks; col += tabWidth, ++marks)
        ruler[static_cast<std::size_t>(col)] = 'T';
    ruler[static_cast<std::size_t>(right)] = 'R';
    return ruler;
}

std::vector<std::uint16_t> startModeKeys(const editor::Session& s, const StartModes& modes) {
    std::vector<std::uint16_t> keys;
    bool onText = s.commandMode == 0;
    if (modes.leftMargin || modes.tabWidth) {
        typeRuler(s,
                  modes.tabWidth ? evenRuler(s.lineWidth, modes.leftMargin.value_or(1), *modes.tabWidth)
                                 : rulerWithLeftMargin(s, *modes.leftMargin),
                  keys);
        onText = true;
    }
    if (modes.onText.value_or(s.commandMode == 0) != onText) keys.push_back(k::esc);
    if (modes.insert && *modes.insert != (s.insertMode != 0)) keys.push_back(k::ins);
    if (modes.enter && *modes.enter != (s.enterMode != 0)) keys.push_back(k::alt('x'));
    return keys;
}

}  // namespace launch
