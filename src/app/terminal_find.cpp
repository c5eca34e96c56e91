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
#include "line_keys/whole_line_keys.h"

namespace app {

namespace {

// The keys that bring the text cursor to an offset of the text.
std::vector<std::uint16_t> movesTo(const editor::Session& s, int offset) {
    const int width = s.lineWidth, record = s.textBase + (offset - s.textBase) / width * width;
    std::vector<std::uint16_t> keys;
    line_keys::moveBetween(s.lineStart, record, s, keys);
    keys.push_back(console::keys::home);
    keys.insert(keys.end(), static_cast<std::size_t>(std::max(offset - record - s.marginIndent, 0)),
                console::keys::right);
    return keys;
}

}  // namespace

// The first of the sections [from, to) whose text holds the pattern: the
// find runs there from the end of the line before the one that holds it
// (from the end of that line, going up). Nothing where none holds it.
std::optional<SectionSwitch> TerminalSession::findInSections(const line_keys::FindCommand& find, std::uint16_t key,
                                                             SectionIndex from, SectionIndex to,
                                                             terminal::Terminal& terminal) {
    for (SectionIndex at = from; at != to; at = at + find.direction) {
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

// A find the host steers: with options the editor's own find lacks, going
// down, the finds go on at the host's turns (foundTurn) from here.
std::optional<launch::HostKey> TerminalSession::findWithOptions(const line_keys::FindCommand& find, std::uint16_t key,
                                                                SectionIndex at, terminal::Terminal& terminal,
                                                                bool typeCommand) {
    finding_.reset();
    if (findOptions_.any() && find.direction > 0) {
        const FindRun::Place here{at, watch_.session()->cursorPtr};
        finding_ = FindRun{find, here, here};
    }
    return findOnward(find, key, at, terminal, typeCommand);
}

// The host's turn where a find landed: on a match the options take (or with
// none), its line is shown a third of the way down; else the next find, until
// one passes where the finds began.
launch::HostKey TerminalSession::foundTurn(SectionIndex at, terminal::Terminal& terminal) {
    const editor::Session& s = *watch_.session();
    if (!finding_ || line_keys::matchAtCursor(s, finding_->find.pattern, findOptions_)) {
        finding_.reset();
        return showBelowCursor();
    }
    const FindRun::Place here{at, s.cursorPtr};
    const bool wrapsNow = here <= finding_->last;
    if ((wrapsNow || finding_->wrapped) && (here >= finding_->from || (wrapsNow && finding_->wrapped))) {
        terminal.beep();
        terminal.say("Not found: " + finding_->find.pattern + findOptions_.label());
        const FindRun::Place from = std::exchange(finding_, std::nullopt)->from;
        return from.first == at ? standFor(movesTo(s, from.second)) : launch::HostKey{};
    }
    finding_->wrapped = finding_->wrapped || wrapsNow;
    finding_->last = here;
    const launch::HostKey next =
        findOnward(finding_->find, console::keys::f10, at, terminal, true).value_or(launch::HostKey{});
    if (!showFound_) finding_.reset();  // no find runs: the run ends where it is
    return next;
}

// Where the editor finds the pattern in the text it holds, it runs the find
// (the host types the command on the command row first when typeCommand);
// else the find goes on in the sections after this one, and, going down, on
// from the file's start ("Search wrapped"), this section's text before the
// cursor last. Nothing when the editor is to say NOT FOUND itself (a pattern
// of more than plain characters, which the host cannot look for in the
// file's own form, going up past this section).
std::optional<launch::HostKey> TerminalSession::findOnward(const line_keys::FindCommand& find, std::uint16_t key,
                                                           SectionIndex at, terminal::Terminal& terminal,
                                                           bool typeCommand) {
    const editor::Session& s = *watch_.session();
    if (line_keys::editorFinds(s, find)) {
        showWhatIsFound(terminal);
        if (!typeCommand) return std::nullopt;
        return standFor(line_keys::findKeys(find, key));
    }
    const bool plain =
        std::all_of(find.pattern.begin(), find.pattern.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    // Past the last section going down, before the first going up.
    const SectionIndex end = find.direction > 0 ? SectionIndex{file_.count()} : SectionIndex{} + -1;
    if (plain)
        if (std::optional<SectionSwitch> later = findInSections(find, key, at + find.direction, end, terminal)) {
            showWhatIsFound(terminal);
            return switchTo(*later);
        }
    if (find.direction < 0) return std::nullopt;
    if (plain)
        if (std::optional<SectionSwitch> earlier = findInSections(find, key, SectionIndex{}, at, terminal)) {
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
