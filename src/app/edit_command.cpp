#include "app/edit_command.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "app/option_numbers.h"
#include "editor/text_image.h"
#include "files/opened_file.h"
#include "files/round_trip.h"
#include "files/saving.h"
#include "files/signal_guard.h"
#include "files/text_form.h"
#include "files/unedited_filing.h"
#include "launch/host_program.h"
#include "terminal/terminal.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr char defaultWindow[] = "1,1,25,80";
constexpr char readOnlyWindow[] = "2,1,25,80";  // leaves a title row to say so

struct Window {
    int top, left, bottom, right;  // 1-based, inclusive
};

Window parseWindow(const std::string& text) {
    std::vector<int> v;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) v.push_back(static_cast<int>(parseNumber(part, 99, "--window")));
    if (v.size() != 4) throw std::invalid_argument("--window wants TOP,LEFT,BOTTOM,RIGHT, got: " + text);
    const host::WindowRect w = host::decodeCorners(static_cast<std::uint16_t>(v[0] * 100 + v[1]),
                                                   static_cast<std::uint16_t>(v[2] * 100 + v[3]));
    if (!host::windowIsValid(w))
        throw std::invalid_argument("--window " + text + " is not a window the editor takes: at least 20 x 6, "
                                    "top row 1-20, left column 1-61, inside 25 rows and 80 columns");
    return {v[0], v[1], v[2], v[3]};
}

std::uint16_t optionWord(const EditOptions& o) {
    const auto colour = static_cast<std::uint16_t>(parseNumber(o.colour, 0xFF, "--colour"));
    return static_cast<std::uint16_t>(colour << 8 | o.flow << 3 | o.bios << 2 | o.reverse << 1 | o.noBorder);
}

std::optional<LineEnds> lineEndsOption(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text == "lf") return LineEnds::lf;
    if (text == "crlf") return LineEnds::crlf;
    throw std::invalid_argument("--eol must be lf or crlf");
}

Encoding encodingOption(const std::string& text) {
    if (text == "auto") return Encoding::automatic;
    if (text == "utf8") return Encoding::utf8;
    if (text == "cp437") return Encoding::cp437;
    throw std::invalid_argument("--encoding must be cp437, utf8 or auto");
}

// Everything the options ask for, checked before anything else happens.
struct EditPlan {
    fs::path file;
    std::uint16_t optionWord;
    std::optional<std::string> window;
    std::optional<LineEnds> eol;
    Encoding encoding;
};

EditPlan plan(const EditOptions& o) {
    if (o.window) parseWindow(*o.window);
    return {o.file, optionWord(o), o.window, lineEndsOption(o.eol), encodingOption(o.encoding)};
}

// The name the editor sees: the file's own when DOS can carry it unchanged,
// otherwise a stand-in (blanks would be dropped, a leading dot would hide it).
std::string editorName(const fs::path& file) {
    const std::string name = file.filename().string();
    const bool plain = !name.empty() && name.size() <= 24 && name[0] != '.' &&
                       name.find_first_of(" :\\/") == std::string::npos &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    return plain ? name : "EDIT.TXT";
}

// Around a window that leaves part of the screen free: a plain background and a title row.
void paintHostScreen(pc::Pc& machine, const Window& w, const std::string& title) {
    const bool fullScreen = w.top <= 1 && w.left <= 1 && w.bottom >= 25 && w.right >= 80;
    if (fullScreen) return;
    const std::uint16_t seg = machine.video.videoSegment();
    const int titleRow = w.top > 1 ? 0 : (w.bottom < 25 ? 24 : -1);
    const bool fullWidth = w.left <= 1 && w.right >= 80;
    for (int row = 0; row < pc::screenRows; ++row) {
        const bool isTitle = row == titleRow && fullWidth;
        for (int col = 0; col < pc::screenCols; ++col) {
            const char c = isTitle && col < static_cast<int>(title.size()) ? title[col] : ' ';
            machine.memory.write16(seg, static_cast<std::uint16_t>(160 * row + 2 * col),
                                   static_cast<std::uint16_t>((isTitle ? 0x70 : 0x17) << 8 | static_cast<std::uint8_t>(c)));
        }
    }
}

std::string titleOf(const OpenedFile& opened) {
    const std::string name = opened.name.filename().string();
    if (!opened.readOnly.empty()) return " ched: " + name + "  [read-only: F9 keeps the text in " + name + ".save]";
    return " ched: " + name + "    F1 help   F9 save   F4 quit";
}

// Keeps the host's changed marker in step with the editor.
class ChangeWatch : public editor::SessionObserver {
public:
    explicit ChangeWatch(HostStatus& status) : status_(status) {}
    void beforeKey(const editor::Session& s, editor::Cursor) override { status_.changed = s.modifiedFlag != 0; }

private:
    HostStatus& status_;
};

bool filed(std::uint16_t status) { return status % 100 == 1; }
bool quit(std::uint16_t status) { return status % 100 == 0 && status <= 200; }

bool utf8Locale() {
    std::setlocale(LC_ALL, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

Window windowFor(const EditPlan& p, const OpenedFile& opened) {
    return parseWindow(p.window.value_or(opened.readOnly.empty() ? defaultWindow : readOnlyWindow));
}

host::WindowRect windowOf(const EditPlan& p, const OpenedFile& opened) {
    const Window w = windowFor(p, opened);
    return {w.top - 1, w.left - 1, w.bottom - 1, w.right - 1};
}

std::string tooManyLines(const RoundTrip& roundTrip, const EditPlan& p, const OpenedFile& opened) {
    const editor::SessionArgs args = host::sessionArgsFor(p.optionWord, windowOf(p, opened));
    const int width = args.windowRight - args.windowLeft + 1;
    return std::to_string(roundTrip.editorLines()) + " lines; this window holds " +
           std::to_string(editor::linesThatLoad(width, host::textCapacity));
}

// Runs the editor on the staged text in the terminal, its drive C a directory
// in memory that holds the text alone (nothing when the file is new).
EditorRun runInTerminal(const EditOptions& o, const EditPlan& p, const OpenedFile& opened, const StagedText& staged) {
    pc::MemoryDirectory drive;
    if (opened.identity.exists) drive[editorName(p.file)] = staged.bytes;
    const Window w = windowFor(p, opened);
    const std::vector<std::uint8_t> tail = buildTail(
        {editorName(p.file), p.optionWord, static_cast<std::uint16_t>(w.top * 100 + w.left),
         static_cast<std::uint16_t>(w.bottom * 100 + w.right)});
    auto machine = std::make_unique<pc::Pc>(o.mono);
    machine->dos.mapDrive('C', drive);
    paintHostScreen(*machine, w, titleOf(opened));
    HostStatus status{p.file.filename().string(), !opened.readOnly.empty(), false,
                      host::sessionArgsFor(p.optionWord, windowOf(p, opened)).windowBottom};
    ChangeWatch watch(status);
    Terminal terminal(*machine, o.escDelay, status);
    machine->keyboard.attach(&terminal);
    return runEditor(*machine, tail, defaultMemory, hostSegment, resultCellOffset, editorSession(&watch));
}

// Saves, or keeps the text elsewhere, and says so; returns the exit code.
int saveAndReport(const OpenedFile& opened, const std::string& text, int stoppedBy) {
    const std::string shown = opened.name.string();
    if (stoppedBy != 0) {
        const fs::path kept = rescueText(opened.name, text, systemIo());
        std::cerr << "ched: " << shown << ": stopped by signal " << stoppedBy << "; the text as it stood is in "
                  << kept.string() << '\n';
        return 1;
    }
    const SaveOutcome outcome = saveText(opened, text, systemIo());
    if (outcome.saved) return 0;
    std::cerr << "ched: " << shown << ": not saved: " << outcome.reason << "; your text is in " << outcome.keptIn.string()
              << '\n';
    return 1;
}

// Edits the file; a stop signal that arrived while editing has been dealt with
// (the text kept in FILE.save) when stoppedBy names it.
int edit(const EditOptions& o, const EditPlan& p, int& stoppedBy) {
    const OpenedFile opened = openForEditing(p.file, systemIo());
    const StagedText staged = stageText(p.file.string(), opened.bytes, opened.identity.exists, p.encoding, p.eol, utf8Locale());
    if ((stoppedBy = SignalGuard::stopSignal()) != 0) return 1;  // asked to stop before anything was edited
    const EditorRun run = runInTerminal(o, p, opened, staged);
    stoppedBy = SignalGuard::stopSignal();
    if (!run.result) throw HostFileError{p.file.string() + ": the editor gave no result"};
    const std::uint16_t status = run.result->status;
    if (quit(status)) return 0;
    UneditedFiling unedited(host::sessionArgsFor(p.optionWord, windowOf(p, opened)));
    const RoundTrip roundTrip(opened.bytes, staged, unedited);
    if (status % 100 == 7) throw HostFileError{p.file.string() + ": " + tooManyLines(roundTrip, p, opened)};
    if (!filed(status)) throw HostFileError{p.file.string() + ": " + statusMessage(status)};
    std::string text(run.text.begin(), run.text.end());
    while (!text.empty() && text.back() == '\x1A') text.pop_back();  // the padding (filed text never ends in ^Z)
    return saveAndReport(opened, roundTrip.restore(text), stoppedBy);
}

}  // namespace

void addEditOptions(CLI::App& cli, EditOptions& o) {
    cli.add_option("file", o.file, "the file to edit (created when it does not exist)");
    cli.add_option("--colour", o.colour, "text colour, a PC attribute byte such as 0x17 (default 0x07)");
    cli.add_flag("--reverse", o.reverse, "reverse the colour");
    cli.add_flag("--no-border", o.noBorder, "draw no border around the window");
    cli.add_flag("--bios", o.bios, "paint rows through the BIOS instead of video memory");
    cli.add_option("--flow", o.flow, "flow option 0-31: 0 keep lines, 2 keep lines but wrap while typing, else flow paragraphs")
        ->check(CLI::Range(0, 31));
    cli.add_option("--window", o.window, "TOP,LEFT,BOTTOM,RIGHT, 1-based and inclusive (default 1,1,25,80)");
    cli.add_flag("--mono", o.mono, "monochrome adapter");
    cli.add_option("--eol", o.eol, "line ends to save with: lf or crlf (default: as the file has them; lf for a new file)");
    cli.add_option("--encoding", o.encoding, "cp437, utf8 or auto (default auto)");
    cli.add_option("--esc-delay", o.escDelay, "milliseconds to wait after Esc for the rest of a key sequence (default 25)")
        ->check(CLI::Range(0, 5000));
}

std::string statusMessage(std::uint16_t status) {
    switch (status % 100) {
    case 4: return "the editor had no free file handle";
    case 5: return "access denied";
    case 6: return "too big for the editor (60,456 bytes or more)";
    case 7: return "too big for the editor's buffer in this window";
    case 20: case 23: return "cannot be created";
    default: break;
    }
    if (status == 999) return "the window is invalid (at least 20 x 6, top row 1-20, left column 1-61)";
    if (status > 30 && status < 60) return "drive " + std::string(1, static_cast<char>('A' + status - 31)) + ": is not valid";
    return "the editor ended with status " + std::to_string(status);
}

int editFile(const EditOptions& o) {
    const EditPlan p = plan(o);
    SignalGuard signals;
    int code = 1, stoppedBy = 0;
    try {
        code = edit(o, p, stoppedBy);
    } catch (const HostFileError& e) {
        std::cerr << "ched: " << e.message << '\n';
    } catch (const std::runtime_error& e) {
        std::cerr << "ched: " << e.what() << '\n';
    }
    if (stoppedBy == 0 && SignalGuard::stopSignal() != 0) SignalGuard::obeyStop();  // held while saving
    return code;
}

}  // namespace app
