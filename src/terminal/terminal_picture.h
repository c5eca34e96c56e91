#pragma once
// What the terminal shows of the emulated screen and the host's status: the
// part of the screen that fits, centred, the title above it and the key row
// below it, the host's message over the editor's message row, the file line
// on the status row and the marks of rows that go on. Kept between draws, so
// that only what may have changed is taken again.
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "terminal/emulated_rows.h"
#include "terminal/screen_output.h"
#include "terminal/terminal_status.h"

namespace terminal {

class TerminalPicture {
public:
    explicit TerminalPicture(const HostStatus& status) : status_(status) {}

    // The terminal's size, cleared: the next picture is taken whole.
    void resize(int rows, int cols);
    // Another machine or view: the next picture is taken whole.
    void takeWhole() { wholeScreen_ = true; }
    // Shows the host's message over the editor's message row until cleared.
    void say(const std::string& message) { message_ = message; }
    // Whether a row above the window holds the title (the file's name).
    bool showsTitle() const { return rowsShown_.at > 0; }
    // A page of the host's lines (UTF-8) over the window's rows, above its
    // message row, until it is taken away; the screen is then taken whole.
    void showPage(std::vector<std::string> lines) { page_ = std::move(lines); }
    void takePageAway() {
        page_.clear();
        wholeScreen_ = true;
    }
    bool showsPage() const { return !page_.empty(); }
    // The emulated screen's cell (row, column) a terminal cell shows, if it shows one.
    std::optional<std::pair<int, int>> screenCellAt(int terminalRow, int terminalCol) const;
    // Shows this many cells from the cursor, on its row, reversed; 0 ends it.
    void markAtCursor(int cells) {
        if (cells == 0 && marked_ > 0) wholeScreen_ = true;
        marked_ = cells;
    }

    // The picture of the machine's screen now; atKeyLoop when the editor
    // waits at its key loop (not in a question, a prompt or help).
    const Picture& take(pc::Pc& machine, bool atKeyLoop);

private:
    void followCursor(const pc::Pc& machine);
    void composeScreen(pc::Pc& machine, bool atKeyLoop);
    void showFileLine(Picture& picture, const pc::Pc& machine, bool atKeyLoop) const;
    void markContinuedRows(Picture& picture, const pc::Pc& machine) const;
    void markHiddenEdges(Picture& picture) const;
    void markCells(Picture& picture, const pc::Pc& machine) const;
    int terminalRowOf(int screenRow) const;
    std::string standInNote(const Picture& picture) const;

    const HostStatus& status_;
    Picture picture_;              // what was drawn last, kept so that only written rows are taken again
    bool wholeScreen_ = true;      // the next picture takes every row (another machine, size or view)
    unsigned charactersSeen_ = 0;  // the version of the character map the picture shows
    int rows_ = 0, cols_ = 0;
    Stretch rowsShown_, colsShown_;  // the part of the emulated screen shown, and where
    bool messagePinned_ = false;     // the message row kept as the terminal's last
    std::string message_;            // the host's own message, shown over the editor's until the next key
    std::vector<std::string> page_;  // the host's page over the window, while shown
    int marked_ = 0;                 // cells from the cursor shown reversed
};

}  // namespace terminal
