#pragma once
// Ctrl-G: the host asks on the message row for a file line and goes there, in
// whichever section holds it. The editor has no such key; the host moves with
// the editor's own: Ctrl-Home and Ctrl-PgUp to the first line of the text it holds, then
// Down to the first row of the line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/session_state.h"
#include "origins/origin_shadow.h"

namespace line_keys {

// Whether the line of the text record at `record` goes on in the next text
// record (never for START, END or what lies outside the text).
bool lineGoesOnInText(const editor::Session& s, const origins::OriginShadow& shadow, int record);

// How many file lines the session's text holds (rows that go on count once).
std::size_t linesHeld(const editor::Session& s, const origins::OriginShadow& shadow);
// The file line (1-based, in the text held) that the text record at `record` belongs to.
std::size_t lineOfRecord(const editor::Session& s, const origins::OriginShadow& shadow, int record);

// The editor keys from anywhere in the session to the first row of its text's
// file line `line` (1-based; past the end, the last line). A line on the
// screen is gone to there; one off it is brought a third of the way down the window.
std::vector<std::uint16_t> movesToFileLine(const editor::Session& s, const origins::OriginShadow& shadow,
                                           std::size_t line);
// The same to the end of the line: its last row, then End.
std::vector<std::uint16_t> movesToEndOfLine(const editor::Session& s, const origins::OriginShadow& shadow,
                                            std::size_t line);

// Where the cursor is on the window's last text row, as the editor's find
// leaves a line it brings onto the screen, the keys that scroll it up to
// where the moves above bring a line, the cursor staying where it is in the
// text; none elsewhere.
std::vector<std::uint16_t> movesToShowBelow(const editor::Session& s);

// The line asked for, a digit at a time.
class LineQuestion {
public:
    bool asking() const { return asking_; }
    // The question, for a file of this many lines.
    std::string ask(std::size_t lines);
    // A key while asking: a digit, Backspace, Enter or Esc is the question's
    // (`shown` then what the message row shows, and the line once Enter ends a
    // number; Esc, or Enter without one, ends the question unanswered). Any
    // other key ends the question and is not taken: it goes to the editor.
    struct Answer {
        bool taken;
        std::optional<std::size_t> line;
    };
    Answer take(std::uint16_t key, std::string& shown);

private:
    std::string question() const { return "Go to line (1-" + std::to_string(lines_) + "): " + digits_; }

    bool asking_ = false;
    std::size_t lines_ = 0;
    std::string digits_;
};

}  // namespace line_keys
