// Enter in insert mode begins the new line with the indentation of the line
// it came from: the blanks and tabs the line begins with, as the file has
// them. The editor's Enter goes first; blanks are typed with it, one step to
// undo; a tab is typed as a paste of it at the host's next turn, as Tab types
// one, so that it stays a tab (a step of its own). Not where the cursor
// stands within the indentation, nor where the line has none.
#include <algorithm>

#include "app/terminal_session.h"
#include "console/key_words.h"
#include "launch/key_script.h"
#include "line_keys/go_to_line.h"
#include "line_keys/whole_line_keys.h"

namespace app {

namespace {

// How many columns the indentation takes, its tabs reaching stops tabWidth apart.
int columnsOf(const std::string& indentation, int tabWidth) {
    int columns = 0;
    for (const char c : indentation) columns = c == '\t' ? (columns / tabWidth + 1) * tabWidth : columns + 1;
    return columns;
}

}  // namespace

std::optional<launch::HostKey> TerminalSession::enterIndented(SectionIndex at, terminal::Terminal& terminal) {
    const editor::Session& s = *watch_.session();
    if (!p_.start.autoIndent || !s.insertMode || !s.enterMode) return std::nullopt;
    const origins::OriginShadow& shadow = edit_->shadow();
    const line_keys::LineRows rows = line_keys::lineRowsOf(s.lineStart, s, shadow);
    if (s.at(rows.first + s.marginIndent) != ' ') return std::nullopt;  // no indentation: the text not rebuilt
    const std::string line = lineAsItStands(at, line_keys::lineOfRecord(s, shadow, rows.first));
    const std::string indentation = line.substr(0, line.find_first_not_of(" \t"));
    const int column = s.cursorPtr - rows.first - s.marginIndent;
    if (indentation.empty() || column < columnsOf(indentation, p_.start.tabWidth.value_or(8))) return std::nullopt;
    std::vector<std::uint16_t> keys = line_keys::wholeLineKeys(console::keys::enter, s, shadow, true);
    if (indentation.find('\t') == std::string::npos) {
        keys.insert(keys.end(), indentation.size(), launch::typedKey(' '));
    } else {
        indentNext_ = indentation;
        terminal.takeTurn();
    }
    return standFor(std::move(keys));
}

// The host's turn after an Enter: the indentation with a tab typed, where
// the Enter left the cursor at a new line's start (not where the editor refused it).
launch::HostKey TerminalSession::indentTurn(bool atLoop, terminal::Terminal& terminal) {
    const std::optional<keyboard::EditorView>& view = status_.editor;
    if (atLoop && view && view->rowsAboveInLine == 0 && view->cursorCol == view->leftMargin)
        terminal.typeAsPasted(indentNext_);
    indentNext_.clear();
    return {};
}

}  // namespace app
