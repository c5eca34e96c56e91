// The mouse, at the key loop in the text: a click puts the cursor on the
// cell clicked, a second click on it soon after marks its line (Alt-L), the
// wheel moves three rows up or down. The terminal types the editor's own
// moves for them, as the user would with the arrows.
#include "console/key_words.h"
#include "terminal/terminal.h"

namespace terminal {

namespace {

namespace k = console::keys;

constexpr int leftButton = 0, wheelUp = 64, wheelDown = 65;
constexpr int wheelRows = 3;
constexpr auto doubleClickTime = std::chrono::milliseconds(400);

void moves(std::vector<std::uint16_t>& keys, int by, std::uint16_t back, std::uint16_t on) {
    keys.insert(keys.end(), static_cast<std::size_t>(std::abs(by)), by < 0 ? back : on);
}

}  // namespace

void Terminal::moveForMouse(const keyboard::MouseReport& report) {
    if (!status_.mouse || !atKeyLoop() || !status_.editor || status_.editor->commandMode || status_.editor->tabsMode)
        return;
    const keyboard::EditorView& view = *status_.editor;
    std::vector<std::uint16_t> keys;
    if (report.button == wheelUp || report.button == wheelDown) {
        moves(keys, report.button == wheelUp ? -wheelRows : wheelRows, k::up, k::down);
    } else if (report.button == leftButton && report.pressed) {
        const std::optional<std::pair<int, int>> cell = picture_.screenCellAt(report.row, report.col);
        if (!cell || cell->first < view.windowTop || cell->first >= view.commandRow || cell->second < view.windowLeft ||
            cell->second > view.windowRight)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (lastClick_ && lastClick_->cell == *cell && now - lastClick_->at < doubleClickTime) {
            keys.push_back(k::alt('l'));
            lastClick_.reset();
        } else {
            moves(keys, cell->first - machine_->video.cursorRow(), k::up, k::down);
            moves(keys, cell->second - machine_->video.cursorCol(), k::left, k::right);
            lastClick_ = Click{*cell, now};
        }
    }
    if (!keys.empty()) queued_.typeAsUsers(keys);
}

}  // namespace terminal
