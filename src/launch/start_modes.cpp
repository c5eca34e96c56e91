#include "launch/start_modes.h"

#include <algorithm>
#include <string>

#include "launch/key_script.h"

namespace launch {

namespace {

constexpr std::uint16_t escKey = 0x011B, insKey = 0x5200, enterKey = 0x1C0D, tabsKey = 0x4200, enterModeKey = 0x2D00,
                         homeKey = 0x4700;

// F8, the ruler with its L moved to the column, Enter (TABS mode ends on the
// text), and Home to the new margin.
void moveLeftMargin(const editor::Session& s, int column, std::vector<std::uint16_t>& keys) {
    std::string ruler(s.rulerText.begin(), s.rulerText.begin() + s.lineWidth);
    std::replace_if(ruler.begin(), ruler.end(), [](char c) { return c == 'L' || c == 'l'; }, ' ');
    ruler[static_cast<std::size_t>(std::clamp(column, 1, s.lineWidth - 1) - 1)] = 'L';
    if (s.insertMode) keys.push_back(insKey);  // the ruler is typed over
    keys.push_back(tabsKey);
    for (const char c : ruler) keys.push_back(typedKey(static_cast<std::uint8_t>(c)));
    keys.insert(keys.end(), {enterKey, homeKey});
    if (s.insertMode) keys.push_back(insKey);
}

}  // namespace

std::vector<std::uint16_t> startModeKeys(const editor::Session& s, const StartModes& modes) {
    std::vector<std::uint16_t> keys;
    bool onText = s.commandMode == 0;
    if (modes.leftMargin) {
        moveLeftMargin(s, *modes.leftMargin, keys);
        onText = true;
    }
    if (modes.onText.value_or(s.commandMode == 0) != onText) keys.push_back(escKey);
    if (modes.insert && *modes.insert != (s.insertMode != 0)) keys.push_back(insKey);
    if (modes.enter && *modes.enter != (s.enterMode != 0)) keys.push_back(enterModeKey);
    return keys;
}

}  // namespace launch
