#include "editing/edit_plan.h"

#include <algorithm>
#include <stdexcept>

#include "host/protocol_words.h"
#include "launch/host_program.h"

namespace editing {

EditPlan plan(const cli::EditOptions& o) {
    cli::checkEditOptions(o);
    return {o.file,
            cli::optionWordOf(o),
            o.window,
            o.noBorder,
            cli::lineEndsOf(o.eol),
            cli::encodingOf(o.encoding),
            terminal::terminalSize().value_or(terminal::TerminalSize{pc::screenRows, pc::screenCols}),
            cli::startModesOf(o),
            !o.classic,
            cli::stagedTabWidth(o)};
}

std::string editorName(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const bool plain = !name.empty() && name.size() <= 24 && name[0] != '.' &&
                       name.find_first_of(" :\\/") == std::string::npos &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    return plain ? name : "EDIT.TXT";
}

cli::Window windowFor(const EditPlan& p, const disk::OpenedFile& opened) {
    return cli::parseWindow(
        p.window.value_or(windowForTerminal(p.terminal.rows, p.terminal.cols, !opened.readOnly.empty(), p.noBorder)));
}

host::WindowRect windowOf(const EditPlan& p, const disk::OpenedFile& opened) {
    const cli::Window w = windowFor(p, opened);
    return {w.top - 1, w.left - 1, w.bottom - 1, w.right - 1};
}

int lineWidthOf(const EditPlan& p, const disk::OpenedFile& opened) {
    const editor::SessionArgs args = host::sessionArgsFor(p.optionWord, windowOf(p, opened));
    return args.windowRight - args.windowLeft + 1;
}

std::vector<std::uint8_t> tailFor(const EditPlan& p, const disk::OpenedFile& opened) {
    const cli::Window w = windowFor(p, opened);
    return launch::buildTail(
        {editorName(p.file), p.optionWord, host::cornerWord(w.top, w.left), host::cornerWord(w.bottom, w.right)});
}

std::string windowForTerminal(int rows, int cols, bool readOnly, bool noBorder) {
    const int top = readOnly ? 2 : 1;  // a read-only file gets a title row to say so
    const int bottom = std::clamp(rows, top + host::leastWindowRows - 1, pc::screenRows);
    const int right = std::clamp(noBorder ? cols - 1 : cols, host::leastWindowCols, pc::screenCols);
    return std::to_string(top) + ",1," + std::to_string(bottom) + "," + std::to_string(right);
}

}  // namespace editing
