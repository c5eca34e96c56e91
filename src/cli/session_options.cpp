/*
 * Holds the one table of `ched FILE` options and converts between each option's text and its
 * EditOptions field. The field is a member pointer held in a variant, and get and set dispatch on
 * the pointer type it holds, so one entry serves flags, numbers, plain text and optional text
 * alike. set accepts whatever get produces, so a value can be written out and read back unchanged.
 * sessionOption finds an entry by its key, which is the name without its dashes.
 */
#include "cli/session_options.h"

#include <algorithm>
#include <stdexcept>

#include "cli/option_numbers.h"
#include "launch/key_script.h"

namespace cli {

namespace {

// A whole number as the commands take them, a leading minus allowed so that
// the range check, not the number's form, tells of a negative value.
int wholeNumber(const std::string& text, const std::string& name) {
    // The minus is stripped before parseNumber, which refuses signs. The magnitude is at most
    // 0x7FFFFFFF, so negating it cannot overflow; "-0x5" gives -5, while "--5" is refused.
    const bool negative = text.starts_with('-');
    const auto magnitude = static_cast<int>(parseNumber(negative ? text.substr(1) : text, 0x7FFFFFFF, name));
    return negative ? -magnitude : magnitude;
}

bool flagValue(const std::string& text, const std::string& name) {
    // Only "1" and "0" are flags, so "true" or "yes" is refused.
    if (text != "1" && text != "0")
        throw std::invalid_argument(name + ": bad flag: " + launch::quotedShort(text) + " (1 or 0)");
    return text == "1";
}

}  // namespace

std::string SessionOption::get(const EditOptions& o) const {
    if (auto flag = std::get_if<bool EditOptions::*>(&field)) return o.**flag ? "1" : "0";
    // A number comes out in decimal, with a minus when it is negative, which wholeNumber reads
    // back.
    if (auto number = std::get_if<int EditOptions::*>(&field)) return std::to_string(o.**number);
    if (auto text = std::get_if<std::string EditOptions::*>(&field)) return o.**text;
    // The optional-text pointer is the only type left after the three tests, so std::get cannot
    // throw here, and an unset value reads as empty.
    return (o.*std::get<std::optional<std::string> EditOptions::*>(field)).value_or("");
}

void SessionOption::set(EditOptions& o, const std::string& text) const {
    // The name is copied into a string once for the messages of flagValue and wholeNumber. An
    // empty text clears an optional field, matching the empty text get gives for it, while a plain
    // string field keeps the empty text.
    const std::string option(name);
    if (auto flag = std::get_if<bool EditOptions::*>(&field))
        o.** flag = flagValue(text, option);
    else if (auto number = std::get_if<int EditOptions::*>(&field))
        o.** number = wholeNumber(text, option);
    else if (auto plain = std::get_if<std::string EditOptions::*>(&field))
        o.** plain = text;
    else
        o.*std::get<std::optional<std::string> EditOptions::*>(field) =
            text.empty() ? std::nullopt : std::optional(text);
}

const std::vector<SessionOption>& sessionOptions() {
    // The table is built once on the first call and never changed, so references into it, such as
    // sessionOption's result and the setters editOptionTable makes, stay valid for the program's
    // run. The last field marks the journalled options; --no-mouse and --esc-delay are the only
    // ones a recovered session takes anew.
    static const std::vector<SessionOption> options{
        {"--colour", "ATTR", "text colour, a PC attribute byte such as 0x17 (default 0x07)", &EditOptions::colour,
         true},
        {"--reverse", "", "reverse the colour", &EditOptions::reverse, true},
        {"--no-border", "", "draw no border around the window", &EditOptions::noBorder, true},
        {"--bios", "", "paint rows through the BIOS instead of video memory", &EditOptions::bios, true},
        {"--flow", "0-31",
         "flow option: 0 keep lines, 2 (default) keep lines but wrap while typing, else flow paragraphs",
         &EditOptions::flow, true},
        {"--window", "T,L,B,R",
         "TOP,LEFT,BOTTOM,RIGHT, 1-based and inclusive (default: the largest the terminal "
         "shows, up to 1,1,25,80; at least 20 x 6)",
         &EditOptions::window, true},
        {"--mono", "", "monochrome adapter", &EditOptions::mono, true},
        {"--eol", "lf|crlf", "line ends to save with (default: as the file has them; lf for a new file)",
         &EditOptions::eol, true},
        {"--encoding", "NAME", "auto, utf8, latin1, windows1252 or cp437 (default auto)", &EditOptions::encoding, true},
        {"--classic", "",
         "start as the editor itself does: on the command row, typing over, the left margin on "
         "column 5, Enter moving to the next line, tab stops every 5 columns",
         &EditOptions::classic, true},
        {"--tab-width", "N",
         "tab stops every N columns, 2-16, for the file's tabs and the Tab key (default 8; "
         "not with --classic)",
         &EditOptions::tabWidth, true},
        {"--tab-key", "tab|move",
         "what Tab does in insert mode: types a tab (default) or moves to the next stop (not with --classic, "
         "where it moves)",
         &EditOptions::tabKey, true},
        {"--tabs-to-spaces", "", "Tab types blanks up to the next stop instead of a tab (not with --classic)",
         &EditOptions::tabsToSpaces, true},
        {"--no-mouse", "",
         "leave the mouse to the terminal (for selecting text); without it a click puts the cursor there, a "
         "double click marks the line and the wheel moves three rows (not with --classic)",
         &EditOptions::noMouse, false},
        {"--no-auto-indent", "",
         "Enter begins the new line on the left margin, not with the indentation of the line it came from "
         "(not with --classic, where it always does)",
         &EditOptions::noAutoIndent, true},
        {"--right-margin", "N",
         "the column word wrap and Alt-R break after, 10-255 (default: the window's last; 72 in a git "
         "message, whose word wrap ends lines; not with --classic)",
         &EditOptions::rightMargin, true},
        {"--indent-width", "N",
         "blanks Tab and Shift-Tab indent and dedent marked lines by, 1-16, in a file not indented with tabs "
         "(default: found from the file's lines, else 4)",
         &EditOptions::indentWidth, true},
        {"--comment", "TEXT",
         "what Ctrl-/ begins a comment line with (default: by the file's name and extension, # where unknown)",
         &EditOptions::comment, true},
        {"--esc-delay", "MS", "milliseconds to wait after Esc for the rest of a key sequence, 0-5000 (default 25)",
         &EditOptions::escDelayMs, false},
    };
    return options;
}

const SessionOption* sessionOption(std::string_view key) {
    const auto& options = sessionOptions();
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const SessionOption& o) { return o.key() == key; });
    return found == options.end() ? nullptr : &*found;
}

}  // namespace cli
