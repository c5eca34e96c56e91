// A find goes on past what the editor holds: into the sections after it, and
// on past the file's end from its start (the editor's own find stops at the
// end of the text it holds, and a file too big for it is held a section at a
// time). Ctrl-F asks for the text and finds it from the cursor as a find on
// the command row does, the cursor landing in the text on its first character,
// its line scrolled up a third of the way down the window where the find
// brought it onto the screen.
#include <algorithm>

#include "app/terminal_session.h"
#include "console/key_words.h"
#include "line_keys/go_to_line.h"

namespace app {

// The first of the sections [from, to) whose text holds the pattern: the
// find runs there from the end of the line before the one that holds it
// (from the end of that line, going up). Nothing where none holds it.
std::optional<SectionSwitch> TerminalSession::findInSections(const line_keys::FindCommand& find, std::uint16_t key,
                                                             std::size_t from, std::size_t to,
                                                             terminal::Terminal& terminal) {
    for (std::size_t at = from; at != to; at += static_cast<std::size_t>(find.direction)) {
        const std::optional<std::size_t> line =
            line_keys::lineHolding(file_.bytesNow(at), find.pattern, find.direction);
        if (!line) continue;
        if (!mayEnter(at, terminal)) return std::nullopt;
        const bool fromLineBefore = find.direction > 0 && *line > 1;
        return SectionSwitch{
            at,
            {fromLineBefore ? *line - 1 : *line, fromLineBefore || find.direction < 0, line_keys::findKeys(find, key)}};
    }
    return std::nullopt;
}

// Where the editor finds the pattern in the text it holds, it runs the find
// (the host types the command on the command row first when typeCommand);
// else the find goes on in the sections after this one, and, going down, on
// from the file's start ("Search wrapped"), this section's text before the
// cursor last. Nothing when the editor is to say NOT FOUND itself (a pattern
// of more than plain characters, which the host cannot look for in the
// file's own form, going up past this section).
std::optional<launch::HostKey> TerminalSession::findOnward(const line_keys::FindCommand& find, std::uint16_t key,
                                                           std::size_t at, terminal::Terminal& terminal,
                                                           bool typeCommand) {
    const editor::Session& s = *watch_.session();
    if (line_keys::editorFinds(s, find)) {
        showWhatIsFound(terminal);
        if (!typeCommand) return std::nullopt;
        return standFor(line_keys::findKeys(find, key));
    }
    const bool plain =
        std::all_of(find.pattern.begin(), find.pattern.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (plain)
        if (std::optional<SectionSwitch> later = findInSections(
                find, key, at + find.direction, find.direction > 0 ? file_.count() : SIZE_MAX, terminal)) {
            showWhatIsFound(terminal);
            return switchTo(*later);
        }
    if (find.direction < 0) return std::nullopt;
    if (plain)
        if (std::optional<SectionSwitch> earlier = findInSections(find, key, 0, at, terminal)) {
            terminal.say("Search wrapped");
            showWhatIsFound(terminal);
            return switchTo(*earlier);
        }
    if (line_keys::textHolds(s, find.pattern)) {
        terminal.say("Search wrapped");
        showWhatIsFound(terminal);
        std::vector<std::uint16_t> keys = line_keys::movesToFileLine(s, edit_->shadow(), 1);
        if (!line_keys::textBeginsWith(s, find.pattern)) {
            const std::vector<std::uint16_t> then = line_keys::findKeys(find, console::keys::f10);
            keys.insert(keys.end(), then.begin(), then.end());
        }
        return standFor(std::move(keys));
    }
    terminal.beep();
    terminal.say("Not found: " + find.pattern);
    return launch::HostKey{};
}

}  // namespace app
