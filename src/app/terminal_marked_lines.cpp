// Tab and Shift-Tab, with lines marked and the cursor on one of them, indent
// and dedent each marked line by one level (elsewhere they are the keys they
// were); Ctrl-/ and Alt-3 comment the marked lines, or the cursor's line, or
// take the comment away where every one of them has it. The lines are
// rewritten whole: their new bytes are pasted above them and their old rows
// deleted (F5 on each), and the new lines are marked as the old were. So it
// is one step to undo, every byte that does not change is the line's own, and
// a long line's rows are broken anew by word wrap, never with blanks inside
// its text.
#include <algorithm>

#include "app/terminal_session.h"
#include "console/key_words.h"
#include "keyboard/paste_keys.h"
#include "line_keys/go_to_line.h"
#include "line_keys/whole_line_keys.h"
#include "staging/staged_paste.h"

namespace app {

namespace {

namespace k = console::keys;

using Lines = std::vector<std::string>;

std::size_t indentationOf(const std::string& line) { return std::min(line.find_first_not_of(" \t"), line.size()); }
bool blank(const std::string& line) { return indentationOf(line) == line.size(); }

// One level more; a blank line stays as it is.
Lines indented(Lines lines, const std::string& level) {
    for (std::string& line : lines)
        if (!blank(line)) line.insert(0, level);
    return lines;
}

// One level less: a leading tab, or the blanks of a level (those there are).
Lines dedented(Lines lines, std::size_t levelWidth) {
    for (std::string& line : lines) {
        const std::size_t blanks = std::min(line.find_first_not_of(' '), line.size());
        line.erase(0, line.starts_with('\t') ? 1 : std::min(blanks, levelWidth));
    }
    return lines;
}

// The comment taken away where every line with text has it after its
// indentation (with a blank after it); else put on each of them, after the
// indentation they all begin with.
Lines commentedOrNot(Lines lines, const std::string& comment) {
    std::optional<std::string> shared;
    bool allHaveIt = true;
    for (const std::string& line : lines) {
        if (blank(line)) continue;
        const std::string indentation = line.substr(0, indentationOf(line));
        if (!shared) shared = indentation;
        const auto differ = std::mismatch(shared->begin(), shared->end(), indentation.begin(), indentation.end());
        shared->erase(differ.first, shared->end());
        allHaveIt = allHaveIt && line.compare(indentation.size(), comment.size(), comment) == 0;
    }
    if (!shared) return lines;
    for (std::string& line : lines) {
        if (blank(line)) continue;
        const std::size_t at = allHaveIt ? indentationOf(line) : shared->size();
        if (!allHaveIt) {
            line.insert(at, comment + " ");
        } else {
            const bool blankAfter = line.compare(at + comment.size(), 1, " ") == 0;
            line.erase(at, comment.size() + (blankAfter ? 1 : 0));
        }
    }
    return lines;
}

// A level of indentation in the file's text as it was read (which the
// changes made to it do not change): a tab where more of its lines begin with
// a tab than with a blank; else the blanks the settings give, or the fewest
// any indented line begins with (2 to 8), else 4.
std::string indentLevel(std::string_view text, int configured) {
    int tabbed = 0, blanked = 0;
    std::size_t fewest = 0;
    for (std::size_t at = 0; at < text.size(); at = std::min(text.find('\n', at), text.size()) + 1) {
        if (text[at] == '\t') ++tabbed;
        const std::size_t blanks = std::min(text.find_first_not_of(' ', at), text.size()) - at;
        if (blanks == 0 || at + blanks == text.size() || text[at + blanks] == '\n' || text[at + blanks] == '\r')
            continue;
        ++blanked;
        if (blanks >= 2 && blanks <= 8 && (fewest == 0 || blanks < fewest)) fewest = blanks;
    }
    if (tabbed > blanked) return "\t";
    if (configured > 0) return std::string(static_cast<std::size_t>(configured), ' ');
    return std::string(fewest ? fewest : 4, ' ');
}

}  // namespace

std::optional<launch::HostKey> TerminalSession::markedLinesKey(std::uint16_t key, SectionIndex at,
                                                               terminal::Terminal& terminal) {
    const editor::Session& s = *watch_.session();
    if (key == k::altDigit('3')) key = k::ctrlSlash;
    const int blockFirst = std::min(s.blockStart, s.blockEnd), blockLast = std::max(s.blockStart, s.blockEnd);
    const bool marked = s.blockStart != editor::noBlock && s.lineStart >= blockFirst && s.lineStart <= blockLast;
    if (key != k::ctrlSlash && !(marked && (key == k::tab || key == k::shiftTab))) return std::nullopt;
    const origins::OriginShadow& shadow = edit_->shadow();
    const line_keys::LineRows rows = marked ? line_keys::LineRows{line_keys::lineRowsOf(blockFirst, s, shadow).first,
                                                                  line_keys::lineRowsOf(blockLast, s, shadow).last}
                                            : line_keys::lineRowsOf(s.lineStart, s, shadow);
    const std::size_t first = line_keys::lineOfRecord(s, shadow, rows.first);
    const Lines lines = linesAsTheyStand(at, first, line_keys::lineOfRecord(s, shadow, rows.last) - first + 1);
    const std::string level = indentLevel(file_.original(at), p_.indentWidth);
    const Lines changed = key == k::tab        ? indented(lines, level)
                          : key == k::shiftTab ? dedented(lines, level == "\t" ? status_.pasteTabWidth : level.size())
                                               : commentedOrNot(lines, p_.comment);
    if (changed == lines) {
        terminal.beep();
        return launch::HostKey{};
    }
    const std::optional<PastedLines> pasted = pastedForm(changed, at);
    if (!pasted) {
        terminal.beep();
        terminal.say("The lines hold bytes a paste cannot carry");
        return launch::HostKey{};
    }
    int cursorRow = 0;
    const std::size_t cursorLine = line_keys::lineOfRecord(s, shadow, s.lineStart) - first;
    for (std::size_t line = 0; line < cursorLine; ++line)
        cursorRow += keyboard::rowsTyped(pasted->typed[line], static_cast<std::size_t>(s.lineWidth));
    rewriteLines(rows, *pasted, {.row = cursorRow, .marked = marked}, terminal);
    return launch::HostKey{};
}

// The lines as a paste of them is typed: the bytes pasted (each line with its
// line end) and each line as the editor is given it; nothing where a paste
// cannot carry their bytes.
std::optional<TerminalSession::PastedLines> TerminalSession::pastedForm(const Lines& lines, SectionIndex at) const {
    staging::CharacterMap& characters = *file_.staged(at).characters;
    PastedLines pasted;
    for (const std::string& line : lines) {
        const std::optional<std::string> bytes = staging::pasteGiving(line, characters);
        if (!bytes) return std::nullopt;
        pasted.text += *bytes + "\n";
    }
    const std::optional<staging::StagedPaste> staged =
        staging::stagePaste(pasted.text, characters, status_.pasteTabWidth);
    if (!staged) return std::nullopt;
    pasted.typed = staged->lines;
    return pasted;
}

// Puts the lines in the place of the text's rows (whole file lines), the
// cursor where `cursor` says; where they were the block, the new ones are.
void TerminalSession::rewriteLines(line_keys::LineRows old, const PastedLines& lines, RewriteCursor cursor,
                                   terminal::Terminal& terminal) {
    const int first = old.first, last = old.last;
    const editor::Session& s = *watch_.session();
    const int width = s.lineWidth;
    int newRows = 0;
    for (const std::string& typed : lines.typed) newRows += keyboard::rowsTyped(typed, static_cast<std::size_t>(width));
    // To the first row; the block unmarked, which the new lines are not to be typed into.
    std::vector<std::uint16_t> before;
    if (cursor.marked) before.push_back(k::alt('u'));
    line_keys::moveBetween(s.lineStart, first, s, before);
    // The old rows deleted, from the first (the last of the text's goes up a row
    // when deleted), up to the first new row, then the new lines marked.
    std::vector<std::uint16_t> after(static_cast<std::size_t>((last - first) / width + 1), k::f5);
    const bool lastOfText = last + width >= s.textEnd - s.lineLast;
    after.insert(after.end(), static_cast<std::size_t>(newRows - (lastOfText ? 1 : 0)), k::up);
    if (cursor.marked) {
        after.push_back(k::alt('l'));
        after.insert(after.end(), static_cast<std::size_t>(newRows - 1), k::down);
        after.push_back(k::alt('l'));
        after.insert(after.end(), static_cast<std::size_t>(newRows - 1 - cursor.row), k::up);
    } else {
        after.insert(after.end(), static_cast<std::size_t>(cursor.row), k::down);
    }
    if (cursor.col) {
        after.push_back(k::home);
        after.insert(after.end(), static_cast<std::size_t>(std::max(*cursor.col - s.marginIndent, 0)), k::right);
    }
    keyboard::EditorView view = *status_.editor;
    view.rowsAboveInLine = 0;
    terminal.typeAsPasted(lines.text, before, view, after, !cursor.ownStep);
}

}  // namespace app
