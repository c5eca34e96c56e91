#include "app/edit_plan.h"

#include <algorithm>
#include <stdexcept>

#include "app/option_numbers.h"
#include "launch/key_script.h"
#include "launch/host_program.h"

namespace app {

namespace {

Window parseWindow(const std::string& text) {
    std::vector<int> v;
    for (std::size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
        comma = text.find(',', start);
        v.push_back(static_cast<int>(parseNumber(text.substr(start, comma - start), 99, "--window")));
    }
    if (v.size() != 4)
        throw std::invalid_argument("--window wants TOP,LEFT,BOTTOM,RIGHT, got: " + launch::quotedShort(text));
    const host::WindowRect w = host::decodeCorners(static_cast<std::uint16_t>(v[0] * 100 + v[1]),
                                                   static_cast<std::uint16_t>(v[2] * 100 + v[3]));
    if (!host::windowIsValid(w))
        throw std::invalid_argument("--window " + launch::quotedShort(text) +
                                    " is not a window the editor takes: at least 20 x 6, "
                                    "top row 1-20, left column 1-61, inside 25 rows and 80 columns");
    return {v[0], v[1], v[2], v[3]};
}

std::uint16_t optionWord(const EditOptions& o) {
    const auto colour = static_cast<std::uint16_t>(parseNumber(o.colour, 0xFF, "--colour"));
    return static_cast<std::uint16_t>(colour << 8 | o.flow << 3 | o.bios << 2 | o.reverse << 1 | o.noBorder);
}

std::optional<origins::LineEnds> lineEndsOption(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text == "lf") return origins::LineEnds::lf;
    if (text == "crlf") return origins::LineEnds::crlf;
    throw std::invalid_argument("--eol must be lf or crlf");
}

origins::Encoding encodingOption(const std::string& text) {
    if (text == "auto") return origins::Encoding::automatic;
    if (text == "utf8") return origins::Encoding::utf8;
    if (text == "cp437") return origins::Encoding::cp437;
    if (text == "latin1") return origins::Encoding::latin1;
    throw std::invalid_argument("--encoding must be auto, utf8, latin1 or cp437");
}

// The ready start: on the text, typing inserted, Enter adding lines, the left
// margin on the first column and the right one on the last, tab stops every
// tabWidth columns; the settings' start table over it. The classic start is
// the editor's own, with only what the table asks.
launch::StartModes startModesOf(const EditOptions& o) {
    if (o.classic) return o.start;
    launch::StartModes modes = o.start;
    for (std::optional<bool>* mode : {&modes.insert, &modes.enter, &modes.onText})
        if (!*mode) *mode = true;
    if (!modes.leftMargin) modes.leftMargin = 1;
    modes.tabWidth = o.tabWidth;
    return modes;
}

// The editor expands a tab to its ruler's stops, five columns apart, when it
// loads the text; the ready start gives it the blanks up to the next stop of
// its own width instead. Not where the load runs blanks together (flowed
// paragraphs), which would lose the blanks of a tab.
int stagedTabWidth(const EditOptions& o) {
    const bool blanksKept = o.flow == 0 || o.flow == 2;
    return o.classic || !blanksKept ? 0 : o.tabWidth;
}

}  // namespace

EditPlan plan(const EditOptions& o) {
    checkEditOptions(o);
    return {o.file, optionWord(o), o.window, o.noBorder, lineEndsOption(o.eol), encodingOption(o.encoding),
            terminal::terminalSize().value_or(terminal::TerminalSize{pc::screenRows, pc::screenCols}),
            startModesOf(o), !o.classic, stagedTabWidth(o)};
}

std::string editorName(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const bool plain = !name.empty() && name.size() <= 24 && name[0] != '.' &&
                       name.find_first_of(" :\\/") == std::string::npos &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    return plain ? name : "EDIT.TXT";
}


Window windowFor(const EditPlan& p, const disk::OpenedFile& opened) {
    return parseWindow(
        p.window.value_or(windowForTerminal(p.terminal.rows, p.terminal.cols, !opened.readOnly.empty(), p.noBorder)));
}

host::WindowRect windowOf(const EditPlan& p, const disk::OpenedFile& opened) {
    const Window w = windowFor(p, opened);
    return {w.top - 1, w.left - 1, w.bottom - 1, w.right - 1};
}

int lineWidthOf(const EditPlan& p, const disk::OpenedFile& opened) {
    const editor::SessionArgs args = host::sessionArgsFor(p.optionWord, windowOf(p, opened));
    return args.windowRight - args.windowLeft + 1;
}

std::vector<std::uint8_t> tailFor(const EditPlan& p, const disk::OpenedFile& opened) {
    const Window w = windowFor(p, opened);
    return launch::buildTail({editorName(p.file), p.optionWord, static_cast<std::uint16_t>(w.top * 100 + w.left),
                              static_cast<std::uint16_t>(w.bottom * 100 + w.right)});
}


std::string windowForTerminal(int rows, int cols, bool readOnly, bool noBorder) {
    const int top = readOnly ? 2 : 1;  // a read-only file gets a title row to say so
    const int bottom = std::clamp(rows, top + leastWindowRows - 1, pc::screenRows);
    const int right = std::clamp(noBorder ? cols - 1 : cols, leastWindowCols, pc::screenCols);
    return std::to_string(top) + ",1," + std::to_string(bottom) + "," + std::to_string(right);
}

void checkEditOptions(const EditOptions& o) {
    if (o.window) parseWindow(*o.window);
    if (o.flow < 0 || o.flow > 31) throw std::invalid_argument("flow must be 0 to 31");
    if (o.escDelay < 0 || o.escDelay > 5000) throw std::invalid_argument("the Esc delay must be 0 to 5000 ms");
    if (o.tabWidth < 2 || o.tabWidth > 16) throw std::invalid_argument("the tab width must be 2 to 16");
    optionWord(o);
    lineEndsOption(o.eol);
    encodingOption(o.encoding);
}

}  // namespace app
