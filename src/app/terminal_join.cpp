// Backspace on a line's first column joins the line to the one above it, and
// Del after a line's last character the next line to it: the joined line is
// the first line's bytes followed by the second's, exactly, its rows as any
// long line's. The editor has no join: the host deletes the second line (F5
// on each of its rows) and pastes its bytes as they stand after the first
// line's (its trailing blanks too), the second's tabs reaching the stops
// where they now stand; the cursor goes back to where the two meet. The keys
// and the paste are one step to undo.
#include "app/terminal_links.h"
#include "app/terminal_session.h"
#include "console/key_words.h"
#include "line_keys/go_to_line.h"
#include "line_keys/whole_line_keys.h"
#include "origins/rebuild.h"
#include "staging/staged_paste.h"

namespace app {

namespace {

namespace k = console::keys;

bool blankFrom(const editor::Session& s, int from, int end) {
    for (int at = from; at < end; ++at)
        if (s.at(at) != ' ') return false;
    return true;
}

}  // namespace

// The bytes of section `at`'s file lines from `first` (1-based) as the text
// stands, up to `count` of them, without their line ends.
std::vector<std::string> TerminalSession::linesAsTheyStand(SectionIndex at, std::size_t first,
                                                           std::size_t count) const {
    return edit_->savedLines(file_.original(at), first, count);
}

std::string TerminalSession::lineAsItStands(SectionIndex at, std::size_t line) const {
    const std::vector<std::string> lines = linesAsTheyStand(at, line, 1);
    return lines.empty() ? std::string() : lines.front();
}

namespace {

// The column after the row's last cell that holds the line's text: its last
// character, or a blank of the file's or one typed; not a blank that only
// fills the row, nor the one that shows where the file's line ended.
int contentEnd(const origins::ImageRecord& row, const staging::StagedText& staged) {
    const auto layout = [&](std::size_t at) {
        const std::int32_t piece = row.pieces[at];
        return row.bytes[at] == ' ' &&
               (piece == origins::typedOrigin ||
                (piece >= 0 && piece < origins::pastedOrigin && staged.piece(static_cast<std::size_t>(piece)).lineEnd));
    };
    int end = static_cast<int>(row.bytes.size());
    while (end > 0 && layout(static_cast<std::size_t>(end - 1))) --end;
    return end;
}

}  // namespace

std::optional<launch::HostKey> TerminalSession::joinLines(std::uint16_t key, SectionIndex at,
                                                          terminal::Terminal& terminal) {
    const editor::Session& s = *watch_.session();
    const origins::OriginShadow& shadow = edit_->shadow();
    const line_keys::LineRows here = line_keys::lineRowsOf(s.lineStart, s, shadow);
    const int width = s.lineWidth, firstText = s.textBase + width, lastText = s.textEnd - 2 * width + 1;
    const bool above = key == k::backspace && s.lineStart == here.first && s.cursorPtr - s.lineStart == s.marginIndent;
    const bool below = key == k::del && s.lineStart == here.last && blankFrom(s, s.cursorPtr, s.lineStart + width);
    if (!above && !below) return std::nullopt;
    if (above ? here.first <= firstText : here.last >= lastText) {
        // The file's first or last line: nothing; a section's: not from here.
        if (above ? at.value > 0 : file_.has(at + 1))
            terminal.say(std::string("Lines join within a section: Alt-Pg") + (above ? "Up" : "Dn") + " first");
        return launch::HostKey{};
    }
    const line_keys::LineRows first = above ? line_keys::lineRowsOf(here.first - width, s, shadow) : here;
    const line_keys::LineRows second = above ? here : line_keys::lineRowsOf(here.last + width, s, shadow);
    const int row = (first.last - firstText) / width;  // the first line's last row, among the text's
    const auto textLine = [&](int record) {
        return shadow.lastImage()[static_cast<std::size_t>((record - firstText) / width)].kind ==
               origins::RecordKind::line;
    };
    if (!textLine(first.last) || !textLine(second.first)) {  // a page mark is the editor's, no line of text
        terminal.beep();
        terminal.say("A page mark joins no line: F5 deletes it");
        return launch::HostKey{};
    }
    const int joinCol = contentEnd(shadow.lastImage()[static_cast<std::size_t>(row)], file_.staged(at));
    // Back to where the lines meet, from the text's top: the first line's rows
    // keep their places whatever the second line's deletion and the paste do.
    std::vector<std::uint16_t> back{k::ctrlHome, k::ctrlPgUp};
    back.insert(back.end(), static_cast<std::size_t>(row), k::down);
    back.push_back(k::home);
    back.insert(back.end(), static_cast<std::size_t>(joinCol - s.marginIndent), k::right);
    // The second line goes.
    std::vector<std::uint16_t> keys;
    line_keys::moveBetween(s.lineStart, second.first, s, keys);
    keys.insert(keys.end(), static_cast<std::size_t>(second.count(width)), k::f5);
    keys.insert(keys.end(), back.begin(), back.end());
    const std::string bytes = lineAsItStands(at, line_keys::lineOfRecord(s, shadow, second.first));
    if (bytes.empty()) {  // an empty second line: deleting it is the join, a key of the run of typing
        expandNext_ = keys;
        return launch::HostKey{key};
    }
    const std::optional<std::string> text = staging::pasteGiving(bytes, *file_.staged(at).characters);
    if (!text) {
        terminal.beep();
        terminal.say("The line holds bytes a join cannot carry");
        return launch::HostKey{};
    }
    // The editor as the paste finds it: on the first line's last row, where its text ends.
    keyboard::EditorView view =
        editorViewOf(s, {s.windowTop + (first.last - s.screenTop) / width, s.windowLeft + joinCol}, &shadow, 0);
    const std::uint8_t* cells = &s.at(first.last);
    view.cursorLine.assign(cells, cells + width);
    view.rowsAboveInLine = first.count(width) - 1;
    view.rowsBelowInLine = 0;
    view.roomForLines += second.count(width) * width;
    terminal.typeAsPasted(*text, keys, view, back);
    return launch::HostKey{};
}

}  // namespace app
