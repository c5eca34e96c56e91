// Ctrl-R replaces a text over the whole file, from its first line to its end,
// in every section: at each match, shown marked, it asks y (replace), n (go
// on), a (replace all the rest) or Esc (stop), and says at the end how many
// it replaced. A replacement is the editor's own keys, Del on the match and
// the new text typed, so every other byte keeps its place and origin; the
// replacements in one section are one step to undo. Between them the host
// takes its turn at the key wait the editor reaches (Terminal::takeTurn).
#include "app/terminal_session.h"
#include "console/key_words.h"
#include "line_keys/find_across.h"

namespace app {

namespace k = console::keys;

constexpr char replaceQuestion[] = "Replace it? y yes, n no, a all, Esc stops";

// The answer to one of Ctrl-F's and Ctrl-R's questions.
launch::HostKey TerminalSession::answered(std::string text, SectionIndex at, terminal::Terminal& terminal) {
    switch (asked_) {
    case Asked::find:
        lastFound_ = text;
        return findWithOptions({std::move(text), 1}, k::f10, at, terminal, true).value_or(launch::HostKey{});
    case Asked::replace:
        if (text.empty()) return {};
        lastFound_ = text;
        asked_ = Asked::replaceWith;
        terminal.say(question_.ask("Replace with: ", lastWith_, *status_.characters, true));
        return {};
    case Asked::replaceWith: break;
    }
    lastWith_ = text;
    replacing_ = ReplaceRun{.pattern = lastFound_, .with = std::move(text)};
    terminal.takeTurn();
    return goToLine(1, at, terminal);
}

// Where the keys given last brought the editor: a match asks, or is
// replaced at once after 'a'; else the replace goes on to the next.
launch::HostKey TerminalSession::replaceTurn(bool atLoop, SectionIndex at, terminal::Terminal& terminal) {
    if (!replacing_) return {};
    if (!atLoop || !watch_.session()) return endReplacing(terminal);  // the editor asks something of its own
    if (!line_keys::matchAtCursor(*watch_.session(), replacing_->pattern, findOptions_))
        return replaceOnward(at, terminal);
    if (replacing_->all) return replaceHere(at, terminal);
    if (launch::HostKey shown = showBelowCursor(); shown.key) {
        terminal.takeTurn();
        return shown;
    }
    replacing_->asking = true;
    terminal.markAtCursor(static_cast<int>(replacing_->pattern.size()));
    terminal.say(replaceQuestion);
    return {};
}

launch::HostKey TerminalSession::replaceAnswer(std::uint16_t key, SectionIndex at, terminal::Terminal& terminal) {
    const char answer = static_cast<char>(key & 0xDF);  // the letter in either case
    if (key == k::esc) return endReplacing(terminal);
    if (answer != 'Y' && answer != 'N' && answer != 'A') {
        terminal.beep();
        terminal.say(replaceQuestion);
        return {};
    }
    replacing_->asking = false;
    replacing_->all = answer == 'A';
    terminal.markAtCursor(0);
    return answer == 'N' ? replaceOnward(at, terminal) : replaceHere(at, terminal);
}

// The match at the cursor replaced: the section's first replacement begins a
// step to undo, the others join it.
launch::HostKey TerminalSession::replaceHere(SectionIndex at, terminal::Terminal& terminal) {
    launch::HostKey replacing =
        standFor(line_keys::replaceKeys(*watch_.session(), replacing_->pattern, replacing_->with));
    const bool stepBegun = replacing_->stepIn == at;
    replacing_->stepIn = at;
    ++replacing_->replaced;
    terminal.takeTurn();
    replacing.countsAs = stepBegun ? launch::KeyEvent::joinedKey : launch::KeyEvent::stepKey;
    return replacing;
}

// On to the next match after the cursor: in this section, or in the first
// section after it that holds one; none left ends the run.
launch::HostKey TerminalSession::replaceOnward(SectionIndex at, terminal::Terminal& terminal) {
    const line_keys::FindCommand find{replacing_->pattern, 1};
    if (line_keys::editorFinds(*watch_.session(), find)) {
        terminal.takeTurn();
        return standFor(line_keys::findKeys(find, k::f10));
    }
    if (std::optional<SectionSwitch> later =
            findInSections(find, k::f10, at + 1, SectionIndex{file_.count()}, terminal)) {
        terminal.takeTurn();
        return switchTo(std::move(*later));
    }
    return endReplacing(terminal);
}

launch::HostKey TerminalSession::endReplacing(terminal::Terminal& terminal) {
    terminal.markAtCursor(0);
    const std::size_t replaced = replacing_->replaced;
    terminal.say(replaced == 0 ? "Not found: " + replacing_->pattern
                               : "Replaced " + std::to_string(replaced) + (replaced == 1 ? " time" : " times"));
    replacing_.reset();
    return {};
}

}  // namespace app
