/*
 * Turns the modes a user asks for into the editor's own keys, pressed from the state the session
 * starts in. When any margin or tab width is given, startModeKeys first types a ruler over the
 * editor's in TABS mode. With a tab width, evenRuler builds a fresh ruler; otherwise
 * rulerWithMargins moves L and R on the editor's own ruler. After that ruler, Esc, Ins and Alt-X
 * are pressed only where the wanted mode differs from the one the keys so far leave.
 */
#include "launch/start_modes.h"

#include <algorithm>

#include "console/key_words.h"
#include "launch/key_script.h"

namespace launch {

namespace {

namespace k = console::keys;

// The count of marks a ruler may hold, L and R among them, which is why evenRuler starts its count
// at 2.
constexpr int rulerMarks = editor::maxTabStops;

// The editor's ruler with its L, and R where given, moved to the columns;
// no stop is left after the R.
std::string rulerWithMargins(const editor::Session& s, std::optional<int> left, std::optional<int> right) {
    std::string ruler(s.rulerText.begin(), s.rulerText.begin() + s.lineWidth);
    // Each mark is cleared wherever it stands, in either case, before it is set again, so the
    // ruler keeps one L and one R.
    const auto place = [&ruler](char mark, std::size_t at) {
        std::replace_if(
            ruler.begin(), ruler.end(), [mark](char c) { return std::toupper(c) == mark; }, ' ');
        ruler[at] = mark;
    };
    // Left is clamped so that a column remains after it for R; e.g. a left of 0 in an 80-column
    // line puts L at index 0.
    if (left) place('L', static_cast<std::size_t>(std::clamp(*left, 1, s.lineWidth - 1) - 1));
    if (right) {
        // R never stands in column 1; e.g. a right of 100 with lineWidth 80 puts R at index 79.
        const auto at = static_cast<std::size_t>(std::clamp(*right, 2, static_cast<int>(s.lineWidth)) - 1);
        place('R', at);
        std::fill(ruler.begin() + static_cast<long>(at) + 1, ruler.end(), ' ');
    }
    return ruler;
}

// F8, the ruler typed over the editor's, Enter (TABS mode ends on the text),
// and Home to the new margin.
void typeRuler(const editor::Session& s, const std::string& ruler, std::vector<std::uint16_t>& keys) {
    if (s.insertMode) keys.push_back(k::ins);  // the ruler is typed over
    keys.push_back(k::f8);
    for (const char c : ruler) keys.push_back(typedKey(static_cast<std::uint8_t>(c)));
    keys.insert(keys.end(), {k::enter, k::home});
    // Insert mode is put back after Home, as it was before the ruler.
    if (s.insertMode) keys.push_back(k::ins);
}

}  // namespace

std::string evenRuler(int lineWidth, int leftMargin, int tabWidth, int rightMargin) {
    std::string ruler(static_cast<std::size_t>(lineWidth), ' ');
    // E.g. lineWidth 80, leftMargin 5, tabWidth 8 and rightMargin 80 put L at index 4, R at 79 and
    // a T at 12, 20 and so on, until index 79 or the mark count stops them.
    const int left = std::clamp(leftMargin, 1, lineWidth - 1) - 1;
    const int right = std::clamp(rightMargin, left + 2, lineWidth) - 1;
    ruler[static_cast<std::size_t>(left)] = 'L';
    int marks = 2;
    for (int col = left + tabWidth; col < right && marks < rulerMarks; col += tabWidth, ++marks)
        ruler[static_cast<std::size_t>(col)] = 'T';
    ruler[static_cast<std::size_t>(right)] = 'R';
    return ruler;
}

std::vector<std::uint16_t> startModeKeys(const editor::Session& s, const StartModes& modes) {
    std::vector<std::uint16_t> keys;
    // Tracks where the cursor is after the keys so far: on the text when commandMode is 0.
    bool onText = s.commandMode == 0;
    if (modes.leftMargin || modes.tabWidth || modes.rightMargin) {
        typeRuler(s,
                  modes.tabWidth ? evenRuler(s.lineWidth, modes.leftMargin.value_or(1), *modes.tabWidth,
                                             modes.rightMargin.value_or(s.lineWidth))
                                 : rulerWithMargins(s, modes.leftMargin, modes.rightMargin),
                  keys);
        // Enter after the ruler leaves the cursor on the text, whatever row it began on.
        onText = true;
    }
    // An unset onText asks for the row the session began on, so Esc is pressed there only when the
    // ruler moved the cursor off the command row.
    if (modes.onText.value_or(s.commandMode == 0) != onText) keys.push_back(k::esc);
    // Ins and Alt-X toggle, so each is pressed only when its mode is asked for and differs from
    // the session's.
    if (modes.insert && *modes.insert != (s.insertMode != 0)) keys.push_back(k::ins);
    if (modes.enter && *modes.enter != (s.enterMode != 0)) keys.push_back(k::alt('x'));
    return keys;
}

}  // namespace launch
