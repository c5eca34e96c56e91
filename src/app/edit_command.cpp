#include "app/edit_command.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <ctime>
#include <cstring>
#include <stdexcept>

#include "app/option_numbers.h"
#include "app/recovery.h"
#include "app/say.h"
#include "disk/opened_file.h"
#include "disk/own_names.h"
#include "disk/saving.h"
#include "disk/signal_guard.h"
#include "editor/text_image.h"
#include "host/file_loading.h"
#include "journal/journal_writer.h"
#include "launch/host_program.h"
#include "launch/key_script.h"
#include "launch/session_keys.h"
#include "origins/line_position.h"
#include "origins/origin_shadow.h"
#include "origins/rebuild.h"
#include "origins/text_form.h"
#include "origins/unedited_filing.h"
#include "terminal/terminal.h"

namespace app {

namespace fs = std::filesystem;

namespace {

struct Window {
    int top, left, bottom, right;  // 1-based, inclusive
};

Window parseWindow(const std::string& text) {
    std::vector<int> v;
    for (std::size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
        comma = text.find(',', start);
        v.push_back(static_cast<int>(parseNumber(text.substr(start, comma - start), 99, "--window")));
    }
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
    throw std::invalid_argument("--encoding must be cp437, utf8 or auto");
}

// Everything the options ask for, checked before anything else happens.
struct EditPlan {
    fs::path file;
    std::uint16_t optionWord;
    std::optional<std::string> window;
    std::optional<origins::LineEnds> eol;
    origins::Encoding encoding;
    terminal::TerminalSize terminal;  // as it was at the start: the window chosen for it stays
};

EditPlan plan(const EditOptions& o) {
    checkEditOptions(o);
    return {o.file, optionWord(o), o.window, lineEndsOption(o.eol), encodingOption(o.encoding),
            terminal::terminalSize().value_or(terminal::TerminalSize{pc::screenRows, pc::screenCols})};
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
    const bool fullWidth = w.left <= 1;
    for (int row = 0; row < pc::screenRows; ++row) {
        const bool isTitle = row == titleRow && fullWidth;
        for (int col = 0; col < pc::screenCols; ++col) {
            const char c = isTitle && col < static_cast<int>(title.size()) ? title[col] : ' ';
            machine.memory.write16(seg, static_cast<std::uint16_t>(160 * row + 2 * col),
                                   static_cast<std::uint16_t>((isTitle ? 0x70 : 0x17) << 8 | static_cast<std::uint8_t>(c)));
        }
    }
}

// Where F9 keeps the text of a read-only file: the first free rescue name
// beside it; nothing for a file F9 saves.
std::string readOnlyRescueOf(const disk::OpenedFile& opened) {
    if (opened.readOnly.empty()) return {};
    const std::optional<fs::path> rescue = disk::freeRescueName(opened.name);
    return rescue ? rescue->filename().string() : "the state directory";
}

std::string titleOf(const disk::OpenedFile& opened, const std::string& readOnlyRescue) {
    const std::string name = opened.name.filename().string();
    if (!opened.readOnly.empty()) return " ched: " + name + "  [read-only: F9 keeps the text in " + readOnlyRescue + "]";
    return " ched: " + name + "    F1 help   F9 save   F4 quit";
}

// Keeps the host's changed marker and its view of the editor in step with the editor.
class ChangeWatch : public session::SessionObserver {
public:
    explicit ChangeWatch(terminal::HostStatus& status) : status_(status) {}
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override {
        status_.changed = s.modifiedFlag != 0;
        status_.session = &s;
        status_.cursor = cursor;
        ++status_.loopWaits;
    }

private:
    terminal::HostStatus& status_;
};

// A paste is one step to undo.
launch::KeyEvent stepOfPasteKey(terminal::Terminal::PastePart part) {
    switch (part) {
    case terminal::Terminal::PastePart::first: return launch::KeyEvent::stepKey;
    case terminal::Terminal::PastePart::rest: return launch::KeyEvent::joinedKey;
    case terminal::Terminal::PastePart::none: break;
    }
    return launch::KeyEvent::loopKey;
}

bool filed(std::uint16_t status) { return status % 100 == 1; }
bool quit(std::uint16_t status) { return status % 100 == 0 && status <= 200; }

bool utf8Locale() {
    std::setlocale(LC_ALL, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

Window windowFor(const EditPlan& p, const disk::OpenedFile& opened) {
    return parseWindow(p.window.value_or(windowForTerminal(p.terminal.rows, p.terminal.cols, !opened.readOnly.empty())));
}

host::WindowRect windowOf(const EditPlan& p, const disk::OpenedFile& opened) {
    const Window w = windowFor(p, opened);
    return {w.top - 1, w.left - 1, w.bottom - 1, w.right - 1};
}

std::string tooManyLines(const origins::StagedText& staged, const EditPlan& p, const disk::OpenedFile& opened) {
    const editor::SessionArgs args = host::sessionArgsFor(p.optionWord, windowOf(p, opened));
    const int width = args.windowRight - args.windowLeft + 1;
    const auto lineEnds = std::count_if(staged.pieces.begin(), staged.pieces.end(),
                                        [](const origins::Piece& piece) { return piece.lineEnd; });
    const bool unended = !staged.pieces.empty() && !staged.pieces.back().lineEnd;
    return std::to_string(lineEnds + unended) + " lines; this window holds " +
           std::to_string(editor::linesThatLoad(width, host::textCapacity));
}

// Says where text kept from earlier sessions is, before the editor covers the
// screen (the words stay on it afterwards); the latest, or nothing.
fs::path tellOfEarlierRescues(const fs::path& name) {
    const std::vector<fs::path> rescues = disk::rescuesOf(name);
    if (rescues.empty()) return {};
    std::string where = name.string() + ": text kept from an earlier session is in";
    for (const fs::path& rescue : rescues) where += " " + rescue.string();
    complain(where);
    return rescues.back();
}

std::string withCommas(long long n) {
    std::string digits = std::to_string(n);
    for (auto at = static_cast<long long>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// The file's size and the most a file like it may have, both in the file's own
// bytes: the editor counts its text with CR LF line ends and in code page 437,
// so the limit moves by what that form adds or saves.
std::string tooBig(const disk::OpenedFile& opened, const origins::StagedText& staged) {
    constexpr long long editorLimit = host::textCapacity - host::foundRecordSize - 1;
    const auto size = static_cast<long long>(opened.bytes.size());
    const long long largest = std::max(0LL, editorLimit + size - static_cast<long long>(staged.bytes.size()));
    return "too big for the editor: it has " + withCommas(size) + " bytes, and at most " + withCommas(largest) +
           " fit with its line ends and characters as the editor holds them";
}

// The keys typed at the start: those that bring the editor to the modes the
// settings ask for, the settings' own keys, and for +LINE Ctrl-Home (which
// leaves the command row) to the first text row, then Down to the line.
terminal::Terminal::StartKeys startKeys(const EditOptions& o, const EditPlan& p, const disk::OpenedFile& opened,
                                        const origins::StagedText& staged) {
    int editorLine = 1;
    if (o.line) {
        origins::UneditedFiling unedited(host::sessionArgsFor(p.optionWord, windowOf(p, opened)));
        editorLine = origins::editorLineOf(opened.bytes, staged, *o.line, unedited);
    }
    return [&o, editorLine](const editor::Session& s) {
        std::vector<std::uint16_t> keys = launch::startModeKeys(s, o.start);
        keys.insert(keys.end(), o.startKeys.begin(), o.startKeys.end());
        if (!o.line) return keys;
        keys.push_back(*launch::namedKey("ctrl-home"));
        keys.insert(keys.end(), static_cast<std::size_t>(editorLine - 1), *launch::namedKey("down"));
        return keys;
    };
}

// Runs the editor on the staged text in the terminal, its drive C a directory
// in memory that holds the text alone (nothing when the file is new); the
// history's keys first, and the journal, when there is one, takes every key.
launch::EditorRun runInTerminal(const EditOptions& o, const EditPlan& p, const disk::OpenedFile& opened,
                                const origins::StagedText& staged, launch::UndoHistory& history,
                                journal::JournalWriter* journal, origins::OriginShadow& shadow) {
    pc::MemoryDirectory drive;
    if (opened.identity.exists) drive[editorName(p.file)] = staged.bytes;
    const Window w = windowFor(p, opened);
    const std::vector<std::uint8_t> tail = launch::buildTail({editorName(p.file), p.optionWord,
                                                              static_cast<std::uint16_t>(w.top * 100 + w.left),
                                                              static_cast<std::uint16_t>(w.bottom * 100 + w.right)});
    const std::string readOnlyRescue = readOnlyRescueOf(opened), title = titleOf(opened, readOnlyRescue);
    auto machine = std::make_unique<pc::Pc>(o.mono);
    auto headlessMachine = [&]() -> pc::Pc& {
        machine = std::make_unique<pc::Pc>(o.mono);
        machine->dataWatch = &shadow;
        machine->dos.mapDrive('C', drive);
        paintHostScreen(*machine, w, title);
        return *machine;
    };
    if (journal && !history.keys().empty() && !launch::replayFits(headlessMachine, tail, history))
        throw disk::HostFileError{p.file.string() + ": the journal's keys do not fit the text; it is kept as " +
                                  keepAside(journal->path()).string()};
    terminal::HostStatus status{p.file.filename().string(), !opened.readOnly.empty(), false,
                                host::sessionArgsFor(p.optionWord, windowOf(p, opened)).windowBottom,
                                tellOfEarlierRescues(opened.name).filename().string(), readOnlyRescue};
    if (!p.window) {  // the window fitted to the terminal: only the rows and columns it uses are shown
        status.shownRows = w.bottom;
        status.shownCols = w.right;
    }
    status.lineGoesOn = [&shadow](std::uint16_t record) { return shadow.lineGoesOn(record); };
    ChangeWatch watch(status);
    // A recovered session had its start keys already: they are among the history's.
    terminal::Terminal terminal(
        *machine, o.escDelay, status,
        history.keys().empty() ? startKeys(o, p, opened, staged) : terminal::Terminal::StartKeys{});
    if (!o.notices.empty()) terminal.say(o.notices.front());
    auto freshMachine = [&]() -> pc::Pc& {
        terminal.show(headlessMachine());
        return *machine;
    };
    launch::SessionKeyHooks hooks{
        {}, [&terminal] { terminal.beep(); }, [&terminal] { return stepOfPasteKey(terminal.pastePart()); }};
    if (journal) hooks.recorded = [journal](launch::KeyEvent event, std::uint16_t key) { journal->record(event, key); };
    session::ObserverPair watches(watch, shadow);
    return launch::runUndoable(freshMachine, tail, history, terminal, hooks, &watches);
}

// Saves, or keeps the text elsewhere, and says so; returns the exit code.
int saveAndReport(const disk::OpenedFile& opened, const std::string& text, int stoppedBy) {
    const std::string shown = opened.name.string();
    if (stoppedBy != 0) {
        const fs::path kept = disk::rescueText(opened.name, text, disk::systemIo());
        complain(shown + ": stopped by signal " + std::to_string(stoppedBy) + "; the text as it stood is in " +
                 kept.string());
        return 1;
    }
    const disk::SaveOutcome outcome = disk::saveText(opened, text, disk::systemIo());
    if (outcome.saved) return 0;
    complain(shown + ": not saved: " + outcome.reason + "; your text is in " + outcome.keptIn.string());
    return 1;
}

// The journal of this session, continuing the recovered one; none where no
// state directory can be told.
std::optional<journal::JournalWriter> journalFor(const SessionStart& start, const EditOptions& o,
                                                 const disk::OpenedFile& opened, bool utf8) {
    if (start.journalPath.empty()) return std::nullopt;
    const journal::JournalHeader header{static_cast<std::int64_t>(std::time(nullptr)), opened.target.string(),
                                        opened.identity, sessionSettings(o, utf8), opened.bytes};
    return std::optional<journal::JournalWriter>(std::in_place, start.journalPath, header, start.recovering);
}

// Edits the file; a stop signal that arrived while editing has been dealt with
// (the text kept in FILE.save) when stoppedBy names it.
int edit(const EditOptions& given, int& stoppedBy) {
    disk::OpenedFile opened = disk::openForEditing(given.file, disk::systemIo());
    SessionStart start = startSession(opened);
    if (start.leave) return 0;
    EditOptions o = given;
    bool utf8 = utf8Locale();
    if (start.recovering) takeUpJournal(start.header, o, opened, utf8);
    const EditPlan p = plan(o);
    const origins::StagedText staged = origins::stageText(p.file.string(), opened.bytes, opened.identity.exists,
                                                          p.encoding, p.eol, utf8);
    if ((stoppedBy = disk::SignalGuard::stopSignal()) != 0) return 1;  // asked to stop before anything was edited
    std::optional<journal::JournalWriter> journal = journalFor(start, o, opened, utf8);
    origins::OriginShadow shadow(staged);
    const launch::EditorRun run = runInTerminal(o, p, opened, staged, start.history, journal ? &*journal : nullptr,
                                                shadow);
    stoppedBy = disk::SignalGuard::stopSignal();
    if (journal && !journal->trouble().empty()) complain("no journal was kept: " + journal->trouble());
    if (!run.result) throw disk::HostFileError{p.file.string() + ": the editor gave no result"};
    const std::uint16_t status = run.result->status;
    if (quit(status)) {
        if (journal) journal->discard();
        return 0;
    }
    if (status % 100 == 6) throw disk::HostFileError{p.file.string() + ": " + tooBig(opened, staged)};
    if (status % 100 == 7) throw disk::HostFileError{p.file.string() + ": " + tooManyLines(staged, p, opened)};
    if (!filed(status)) throw disk::HostFileError{p.file.string() + ": " + statusMessage(status)};
    std::string text(run.text.begin(), run.text.end());
    while (!text.empty() && text.back() == '\x1A') text.pop_back();  // the padding (filed text never ends in ^Z)
    const int code = saveAndReport(opened, origins::savedBytes(opened.bytes, staged, shadow, text), stoppedBy);
    if (journal) journal->discard();  // the text is in the file or in the place named
    return code;
}

}  // namespace

std::string windowForTerminal(int rows, int cols, bool readOnly) {
    const int top = readOnly ? 2 : 1;  // a read-only file gets a title row to say so
    const int bottom = std::clamp(rows, top + leastWindowRows - 1, pc::screenRows);
    const int right = std::clamp(cols, leastWindowCols, pc::screenCols);
    return std::to_string(top) + ",1," + std::to_string(bottom) + "," + std::to_string(right);
}

void checkEditOptions(const EditOptions& o) {
    if (o.window) parseWindow(*o.window);
    if (o.flow < 0 || o.flow > 31) throw std::invalid_argument("flow must be 0 to 31");
    if (o.escDelay < 0 || o.escDelay > 5000) throw std::invalid_argument("the Esc delay must be 0 to 5000 ms");
    optionWord(o);
    lineEndsOption(o.eol);
    encodingOption(o.encoding);
}

std::optional<int> takeLineArgument(std::vector<std::string>& args) {
    for (auto it = args.begin() + 1; it != args.end() && *it != "--"; ++it) {
        if (it->size() < 2 || (*it)[0] != '+' || !std::all_of(it->begin() + 1, it->end(), ::isdigit)) continue;
        const int line = static_cast<int>(parseNumber(it->substr(1), 999999, "+LINE"));
        args.erase(it);
        return std::max(line, 1);
    }
    return std::nullopt;
}

std::vector<Option> editOptionTable(EditOptions& o) {
    return {
        {"--colour", "ATTR", "text colour, a PC attribute byte such as 0x17 (default 0x07)", into(o.colour)},
        {"--reverse", "", "reverse the colour", into(o.reverse)},
        {"--no-border", "", "draw no border around the window", into(o.noBorder)},
        {"--bios", "", "paint rows through the BIOS instead of video memory", into(o.bios)},
        {"--flow", "0-31", "flow option: 0 keep lines, 2 (default) keep lines but wrap while typing, else flow",
         into(o.flow, "--flow")},
        {"--window", "T,L,B,R", "TOP,LEFT,BOTTOM,RIGHT, 1-based and inclusive (default: the largest the terminal "
                                "shows, up to 1,1,25,80; at least 20 x 6)", into(o.window)},
        {"--mono", "", "monochrome adapter", into(o.mono)},
        {"--eol", "lf|crlf", "line ends to save with (default: as the file has them; lf for a new file)", into(o.eol)},
        {"--encoding", "NAME", "cp437, utf8 or auto (default auto)", into(o.encoding)},
        {"--esc-delay", "MS", "milliseconds to wait after Esc for the rest of a key sequence, 0-5000 (default 25)",
         into(o.escDelay, "--esc-delay")},
    };
}

std::string statusMessage(std::uint16_t status) {
    switch (status % 100) {
    case 4: return "the editor had no free file handle";
    case 5: return "access denied";
    case 7: return "too big for the editor's buffer in this window";
    case 20: case 23: return "cannot be created";
    default: break;
    }
    if (status == 999) return "the window is invalid (at least 20 x 6, top row 1-20, left column 1-61)";
    if (status > 30 && status < 60) return "drive " + std::string(1, static_cast<char>('A' + status - 31)) + ": is not valid";
    return "the editor ended with status " + std::to_string(status);
}

int editFile(const EditOptions& o) {
    plan(o);  // the options checked before anything else happens
    disk::SignalGuard signals;
    int code = 1, stoppedBy = 0;
    try {
        code = edit(o, stoppedBy);
    } catch (const disk::HostFileError& e) {
        complain(e.message);
    } catch (const std::runtime_error& e) {
        complain(e.what());
    }
    if (stoppedBy == 0 && disk::SignalGuard::stopSignal() != 0) disk::SignalGuard::obeyStop();  // held while saving
    return code;
}

}  // namespace app
