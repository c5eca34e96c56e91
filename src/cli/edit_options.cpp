/*
 * Turns the `ched FILE` options into the values the rest of the program uses. Each converter
 * either returns its value or throws std::invalid_argument naming the option. checkEditOptions
 * runs the window, option-word, line-end and encoding converters only for those throws, so one
 * call checks every value. editOptionTable wraps the session option table's setters so that
 * parseOptions writes into a single EditOptions.
 */
#include "cli/edit_options.h"

#include <algorithm>
#include <stdexcept>

#include "cli/option_numbers.h"
#include "cli/session_options.h"
#include "launch/key_script.h"
#include "startup/invocation.h"
#include "startup/protocol_words.h"

namespace cli {

Window parseWindow(const std::string& text) {
    std::vector<int> v;
    // Each piece between commas must be a number of at most 99, and an empty piece such as the
    // middle of "1,,25,80" fails in parseNumber. The last piece runs to the text's end because
    // find returns npos there, which also ends the loop.
    for (std::size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
        comma = text.find(',', start);
        v.push_back(static_cast<int>(parseNumber(text.substr(start, comma - start), 99, "--window")));
    }
    if (v.size() != 4)
        throw std::invalid_argument("--window wants TOP,LEFT,BOTTOM,RIGHT, got: " + launch::quotedShort(text));
    // The validity check judges the window decoded from the packed corner words, while the values
    // returned are the numbers as given.
    const startup::WindowRect w =
        startup::decodeCorners(startup::Corner{v[0], v[1]}.word(), startup::Corner{v[2], v[3]}.word());
    if (!startup::windowIsValid(w))
        throw std::invalid_argument("--window " + launch::quotedShort(text) +
                                    " is not a window the editor takes: " + startup::windowsTaken());
    return {v[0], v[1], v[2], v[3]};
}

std::uint16_t optionWordOf(const EditOptions& o) {
    // The colour may be decimal or 0x hex but must fit a byte; it is packed with the flow number
    // and the three display flags into one word.
    const auto colour = static_cast<std::uint8_t>(parseNumber(o.colour, 0xFF, "--colour"));
    return startup::OptionWord{colour, o.flow, o.bios, o.reverse, o.noBorder}.word();
}

std::optional<staging::LineEnds> lineEndsOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text == "lf") return staging::LineEnds::lf;
    if (text == "crlf") return staging::LineEnds::crlf;
    throw std::invalid_argument("--eol must be lf or crlf");
}

staging::Encoding encodingOf(const std::string& text) {
    using enum staging::Encoding;
    static constexpr std::pair<std::string_view, staging::Encoding> names[] = {
        {"auto", automatic}, {"utf8", utf8}, {"latin1", latin1}, {"windows1252", windows1252}, {"cp437", cp437}};
    for (const auto& [name, encoding] : names)
        if (text == name) return encoding;
    throw std::invalid_argument("--encoding must be auto, utf8, latin1, windows1252 or cp437");
}

// The ready start: on the text, typing inserted, Enter adding lines, the left
// margin on the first column and the right one on the last, tab stops every
// tabWidth columns.
launch::StartModes startModesOf(const EditOptions& o) {
    if (o.classic) return o.start;
    launch::StartModes modes = o.start;
    // Only modes the settings' start table left unset take the ready defaults, so a start table
    // that sets insert to false keeps it false.
    for (std::optional<bool>* mode : {&modes.insert, &modes.enter, &modes.onText})
        if (!*mode) *mode = true;
    if (!modes.leftMargin) modes.leftMargin = 1;
    // The tab width, Tab key and auto-indent always come from the options, over the start table,
    // and --tabs-to-spaces wins over --tab-key.
    modes.tabWidth = o.tabWidth;
    modes.tabKey = o.tabsToSpaces       ? launch::TabKey::spaces
                   : o.tabKey == "move" ? launch::TabKey::move
                                        : launch::TabKey::tab;
    modes.autoIndent = !o.noAutoIndent;
    if (o.rightMargin > 0) modes.rightMargin = o.rightMargin;
    return modes;
}

// The editor expands a tab to its ruler's stops, five columns apart, when it
// loads the text; the ready start gives it the blanks up to the next stop of
// its own width instead. Not where the load runs blanks together (flowed
// paragraphs), which would lose the blanks of a tab.
int stagedTabWidth(const EditOptions& o) {
    // For example, flow 2 with tab width 8 gives 8, while flow 5 gives 0 and leaves the tabs to
    // the editor.
    const bool blanksKept = o.flow == 0 || o.flow == 2;
    return o.classic || !blanksKept ? 0 : o.tabWidth;
}

void checkEditOptions(const EditOptions& o) {
    if (o.window) parseWindow(*o.window);
    if (o.flow < 0 || o.flow > 31) throw std::invalid_argument("flow must be 0 to 31");
    if (o.escDelayMs < 0 || o.escDelayMs > 5000) throw std::invalid_argument("the Esc delay must be 0 to 5000 ms");
    if (o.tabWidth < 2 || o.tabWidth > 16) throw std::invalid_argument("the tab width must be 2 to 16");
    if (o.tabKey != "tab" && o.tabKey != "move") throw std::invalid_argument("--tab-key must be tab or move");
    if (o.rightMargin != 0 && (o.rightMargin < 10 || o.rightMargin > 255))
        throw std::invalid_argument("the right margin must be 10 to 255");
    if (o.indentWidth < 0 || o.indentWidth > 16) throw std::invalid_argument("the indent width must be 1 to 16");
    if (o.comment.find_first_of(" \t") != std::string::npos || o.comment.size() > 8)
        throw std::invalid_argument("--comment must be up to 8 characters without blanks");
    // These three are called only to throw on a bad colour, line end or encoding; their results
    // are dropped.
    optionWordOf(o);
    lineEndsOf(o.eol);
    encodingOf(o.encoding);
}

std::optional<int> takeLineArgument(std::vector<std::string>& args) {
    // The search starts after the program's name, so args must hold at least that name, and it
    // stops at "--", leaving what follows to the positional arguments.
    for (auto it = args.begin() + 1; it != args.end() && *it != "--"; ++it) {
        if (it->size() < 2 || (*it)[0] != '+' || !std::all_of(it->begin() + 1, it->end(), ::isdigit)) continue;
        const int line = static_cast<int>(parseNumber(it->substr(1), 999999, "+LINE"));
        args.erase(it);
        return std::max(line, 1);
    }
    return std::nullopt;
}

std::vector<Option> editOptionTable(EditOptions& o) {
    std::vector<Option> table;
    for (const SessionOption& option : sessionOptions()) {
        // option refers into the static table and stays valid, but o must outlive the returned
        // table. A flag is set from "1" because parseOptions gives flags an empty text.
        const auto take = [&o, &option](const std::string& text) { option.set(o, option.isFlag() ? "1" : text); };
        table.push_back({option.name, option.value, option.help, take});
    }
    return table;
}

}  // namespace cli
