/*
 * Turns checked `ched FILE` options into one EditPlan. Most fields are copied from the options.
 * The ready start and the mouse are on unless the classic start is asked for, and a git message's
 * name turns on line-ending word wrap. The window is set first, because the session arguments, the
 * row width and the command tail are all derived from it, in that order. The session arguments
 * take the window's corners 0-based, while the tail keeps them 1-based.
 */
#include "editing/edit_plan.h"

#include <algorithm>
#include <stdexcept>

#include "editing/file_kind.h"
#include "launch/host_program.h"
#include "startup/protocol_words.h"

namespace editing {

namespace {

constexpr int gitMessageWidth = 72;  // git's habit for a message's lines

}  // namespace

EditPlan plan(const cli::EditOptions& o, const disk::OpenedFile& opened, terminal::TerminalSize terminal) {
    EditPlan p{.file = o.file,
               .optionWord = cli::optionWordOf(o),
               .windowGiven = o.window.has_value(),
               .eol = cli::lineEndsOf(o.eol),
               .encoding = cli::encodingOf(o.encoding),
               .terminal = terminal,
               .start = cli::startModesOf(o),
               .startKeys = o.startKeys,
               .keys = o.keys,
               .line = o.line,
               .escDelayMs = o.escDelayMs,
               .mono = o.mono,
               .notices = o.notices,
               .ready = !o.classic,
               .tabWidth = cli::stagedTabWidth(o),
               .rowWidth = 0,
               .indentWidth = o.indentWidth,
               .comment = o.comment.empty() ? lineCommentFor(o.file) : o.comment,
               .wrapsEndLines = !o.classic && isGitMessage(o.file),
               .mouse = !o.classic && !o.noMouse,
               .window = {},
               .session = {},
               .tail = {}};
    // A git message wraps at gitMessageWidth columns only when no right margin was given.
    if (p.wrapsEndLines && !p.start.rightMargin) p.start.rightMargin = gitMessageWidth;
    // A non-empty readOnly reason tells windowForTerminal to leave a title row.
    p.window = o.window ? cli::parseWindow(*o.window)
                        : windowForTerminal(terminal.rows, terminal.cols, !opened.readOnly.empty(), o.noBorder);
    const cli::Window& w = p.window;
    // Each corner is shifted to 0-based, so a window of {1, 1, 25, 80} goes to the session as {0,
    // 0, 24, 79}.
    p.session = startup::sessionArgsFor(p.optionWord, {w.top - 1, w.left - 1, w.bottom - 1, w.right - 1});
    // This must follow the session line, because lineWidth reads the session's window edges; with
    // tabs kept as tabs, rowWidth stays 0.
    if (p.tabWidth > 0) p.rowWidth = p.lineWidth();  // the ready start, its load keeping the lines' blanks
    p.tail = launch::buildTail({editorName(p.file), p.optionWord, startup::Corner{w.top, w.left}.word(),
                                startup::Corner{w.bottom, w.right}.word()});
    return p;
}

std::string editorName(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    // A name is kept only when it is non-empty, within maxNameLength, has no leading dot, has no
    // blank, colon or slash of either kind, and is all printable ASCII. So ".bashrc" and "my
    // notes.txt" both become EDIT.TXT.
    const bool plain = !name.empty() && name.size() <= static_cast<std::size_t>(startup::maxNameLength) &&
                       name[0] != '.' && name.find_first_of(" :\\/") == std::string::npos &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    return plain ? name : "EDIT.TXT";
}

cli::Window windowForTerminal(int rows, int cols, bool readOnly, bool noBorder) {
    const int top = readOnly ? 2 : 1;  // a read-only file gets a title row to say so
    // The bottom row is at least top + leastWindowRows - 1 and at most pc::screenRows, so a
    // terminal taller than the screen still gets only screenRows rows.
    const int bottom = std::clamp(rows, top + startup::leastWindowRows - 1, pc::screenRows);
    const int right = std::clamp(noBorder ? cols - 1 : cols, startup::leastWindowCols, pc::screenCols);
    return {top, 1, bottom, right};
}

}  // namespace editing
