#include "app/edit_command.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <stdexcept>

#include "app/edit_session.h"
#include "app/filing.h"
#include "app/option_numbers.h"
#include "app/recovery.h"
#include "app/save_while_editing.h"
#include "app/say.h"
#include "app/session_options.h"
#include "app/terminal_links.h"
#include "disk/opened_file.h"
#include "disk/own_names.h"
#include "disk/saving.h"
#include "disk/signal_guard.h"
#include "disk/stale_temporaries.h"
#include "editor/text_image.h"
#include "host/file_loading.h"
#include "journal/journal_writer.h"
#include "launch/host_program.h"
#include "launch/key_script.h"
#include "launch/session_keys.h"
#include "origins/line_position.h"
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
    bool noBorder;
    std::optional<origins::LineEnds> eol;
    origins::Encoding encoding;
    terminal::TerminalSize terminal;  // as it was at the start: the window chosen for it stays
};

EditPlan plan(const EditOptions& o) {
    checkEditOptions(o);
    return {o.file, optionWord(o), o.window, o.noBorder, lineEndsOption(o.eol), encodingOption(o.encoding),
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
    ChangeWatch(terminal::HostStatus& status, const origins::OriginShadow& shadow) : status_(status), shadow_(shadow) {}
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override {
        status_.changed = s.modifiedFlag != 0;
        status_.editor = editorViewOf(s, cursor, &shadow_);
        session_ = &s;
        ++status_.loopWaits;
    }
    // The editor's state at its latest key wait, once it has waited.
    const editor::Session* session() const { return session_; }

private:
    terminal::HostStatus& status_;
    const origins::OriginShadow& shadow_;
    const editor::Session* session_ = nullptr;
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

bool utf8Locale() {
    std::setlocale(LC_ALL, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

Window windowFor(const EditPlan& p, const disk::OpenedFile& opened) {
    return parseWindow(
        p.window.value_or(windowForTerminal(p.terminal.rows, p.terminal.cols, !opened.readOnly.empty(), p.noBorder)));
}

// A terminal too small for the least window is refused before the screen
// changes; one that shrinks later shows the part of the window that holds the cursor.
void refuseATooSmallTerminal(const EditPlan& p, const disk::OpenedFile& opened) {
    const int leastRows = leastWindowRows + (opened.readOnly.empty() ? 0 : 1);  // and the read-only title row
    if (p.window || (p.terminal.rows >= leastRows && p.terminal.cols >= leastWindowCols)) return;
    throw std::runtime_error("ched needs a terminal of at least " + std::to_string(leastWindowCols) + " x " +
                             std::to_string(leastRows) + " (columns x rows); this one is " +
                             std::to_string(p.terminal.cols) + " x " + std::to_string(p.terminal.rows) +
                             ": make it larger and start again");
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
                                        const origins::StagedText& staged, const ChangeWatch& watch) {
    int editorLine = 1;
    if (o.line) {
        origins::UneditedFiling unedited(host::sessionArgsFor(p.optionWord, windowOf(p, opened)));
        editorLine = origins::editorLineOf(opened.bytes, staged, *o.line, unedited);
    }
    return [&o, editorLine, &watch] {
        std::vector<std::uint16_t> keys = launch::startModeKeys(*watch.session(), o.start);
        keys.insert(keys.end(), o.startKeys.begin(), o.startKeys.end());
        if (!o.line) return keys;
        keys.push_back(*launch::namedKey("ctrl-home"));
        keys.insert(keys.end(), static_cast<std::size_t>(editorLine - 1), *launch::namedKey("down"));
        return keys;
    };
}

// The command tail for the editor: the file's name on drive C, the option word and the window.
std::vector<std::uint8_t> tailFor(const EditPlan& p, const disk::OpenedFile& opened) {
    const Window w = windowFor(p, opened);
    return launch::buildTail({editorName(p.file), p.optionWord, static_cast<std::uint16_t>(w.top * 100 + w.left),
                              static_cast<std::uint16_t>(w.bottom * 100 + w.right)});
}

// Runs the edit session in the terminal: the history's keys first, and the
// journal, when there is one, takes every key. Ctrl-S saves meanwhile, and
// savedMeanwhile is told.
launch::EditorRun runInTerminal(const EditOptions& o, const EditPlan& p, disk::OpenedFile& opened,
                                const origins::StagedText& staged, launch::UndoHistory& history, EditSession& edit,
                                const std::function<void()>& savedMeanwhile) {
    const Window w = windowFor(p, opened);
    const std::string readOnlyRescue = readOnlyRescueOf(opened), title = titleOf(opened, readOnlyRescue);
    edit.prepare = [&w, &title](pc::Pc& machine) { paintHostScreen(machine, w, title); };
    if (edit.journal && !history.keys().empty() && !edit.fits(history))
        throw disk::HostFileError{p.file.string() + ": the journal's keys do not fit the text; it is kept as " +
                                  keepAside(edit.journal->path()).string()};
    terminal::HostStatus status{p.file.filename().string(), !opened.readOnly.empty(), false,
                                host::sessionArgsFor(p.optionWord, windowOf(p, opened)).windowBottom,
                                tellOfEarlierRescues(opened.name).filename().string(), readOnlyRescue};
    status.utf8Text = staged.utf8;
    if (!p.window) {  // the window fitted to the terminal: only the rows and columns it uses are shown
        status.shownRows = w.bottom;
        status.shownCols = w.right;
    }
    ChangeWatch watch(status, edit.shadow());
    status.rowGoesOn = [&watch, &edit](int row) {
        return watch.session() && rowGoesOn(*watch.session(), edit.shadow(), row);
    };
    // A recovered session had its start keys already: they are among the history's.
    terminal::Terminal terminal(
        edit.machine(), o.escDelay, status, terminalHooks(),
        history.keys().empty() ? startKeys(o, p, opened, staged, watch) : terminal::Terminal::StartKeys{});
    if (!o.notices.empty()) terminal.say(o.notices.front());
    edit.show = [&terminal](pc::Pc& machine) { terminal.show(machine); };
    launch::SessionKeyHooks hooks{
        {}, [&terminal] { terminal.beep(); }, [&terminal] { return stepOfPasteKey(terminal.pastePart()); }};
    hooks.pasteBegun = [&terminal] { return std::pair(terminal.pasted(), terminal.pasteKeyCount()); };
    SaveWhileEditing saver({edit, history, opened, status, terminal, savedMeanwhile});
    hooks.hostKey = [&saver](std::uint16_t key, bool atLoop) { return saver.hostKey(key, atLoop); };
    // After the shadow: the watch tells the terminal where lines begin, the
    // saver sees the shadow's image of this key wait.
    session::ObserverPair afterShadow(watch, saver);
    const launch::EditorRun run = edit.run(history, terminal, hooks, nullptr, &afterShadow);
    edit.prepare = edit.show = nullptr;  // they reach this function's window, title and terminal
    return run;
}

// What a journal of this session begins with: the file as it stands and the text its keys start from.
journal::JournalHeader journalHeaderFor(const EditOptions& o, const disk::OpenedFile& opened, bool utf8) {
    return {static_cast<std::int64_t>(std::time(nullptr)), opened.target.string(), opened.identity,
            sessionSettings(o, utf8), opened.bytes,
            journal::journalName(opened.name).string()};
}

// The journal of this session, continuing the recovered one; none where no
// state directory can be told.
std::optional<journal::JournalWriter> journalFor(const SessionStart& start, const EditOptions& o,
                                                 const disk::OpenedFile& opened, bool utf8) {
    if (start.journalPath.empty()) return std::nullopt;
    return std::optional<journal::JournalWriter>(std::in_place, start.journalPath, journalHeaderFor(o, opened, utf8),
                                                 start.recovering);
}

// A recovered session takes up its journal's options and text; a journal whose
// options ched does not take is told of as the command line's would be, and kept aside.
void takeUpRecovered(const SessionStart& start, EditOptions& o, disk::OpenedFile& opened, bool& utf8) {
    try {
        takeUpJournal(start.header, o, opened, utf8);
    } catch (const std::invalid_argument& e) {
        throw disk::HostFileError{opened.name.string() + ": the journal's options cannot be used (" + e.what() +
                                  "); it is kept as " + keepAside(start.journalPath).string()};
    }
}

// Ends the process after a quit: the terminal is given back and nothing was
// saved, so the text, the origins and the machine need not be freed one
// allocation at a time (the system takes them back at once).
[[noreturn]] void leaveNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

// Edits the file; a stop signal that arrived while editing has been dealt with
// (the text kept in FILE.save) when stoppedBy names it.
int edit(const EditOptions& given, int& stoppedBy) {
    disk::OpenedFile opened = disk::openForEditing(given.file, disk::systemIo());
    for (const fs::path& rescue : disk::clearStaleTemporaries(opened, disk::systemIo()))
        complain(opened.name.string() + ": a save that was cut short left text found nowhere else; it is kept in " +
                 rescue.string());
    SessionStart start = startSession(opened);
    if (start.leave) return 0;
    EditOptions o = given;
    bool utf8 = utf8Locale();
    if (start.recovering) takeUpRecovered(start, o, opened, utf8);
    const EditPlan p = plan(o);
    refuseATooSmallTerminal(p, opened);
    const origins::StagedText staged = origins::stageText(p.file.string(), opened.bytes, opened.identity.exists,
                                                          p.encoding, p.eol, utf8);
    if ((stoppedBy = disk::SignalGuard::stopSignal()) != 0) return 1;  // asked to stop before anything was edited
    std::optional<journal::JournalWriter> journal = journalFor(start, o, opened, utf8);
    EditSession edit(staged, editorName(p.file), opened.identity.exists, tailFor(p, opened), o.mono);
    edit.journal = journal ? &*journal : nullptr;
    // A save while editing leaves the file as saved: the journal starts again from there.
    const auto savedMeanwhile = [&] {
        if (journal) journal->startAgain(journalHeaderFor(o, opened, utf8));
    };
    const launch::EditorRun run = runInTerminal(o, p, opened, staged, start.history, edit, savedMeanwhile);
    stoppedBy = disk::SignalGuard::stopSignal();
    if (journal && !journal->trouble().empty()) complain("no journal was kept: " + journal->trouble());
    if (!run.result) throw disk::HostFileError{p.file.string() + ": the editor gave no result"};
    const host::ResultStatus status(run.result->status);
    if (status.quit()) {
        if (journal) journal->discard();
        if (stoppedBy == 0) leaveNow();
        return 0;
    }
    if (status.fileTooBigForTheBuffer()) throw disk::HostFileError{p.file.string() + ": " + tooBig(opened, staged)};
    if (status.tooBigForWindow()) throw disk::HostFileError{p.file.string() + ": " + tooManyLines(staged, p, opened)};
    if (!status.filed()) throw disk::HostFileError{p.file.string() + ": " + statusMessage(status)};
    return keepFiledText(opened, edit.savedBytes(opened.bytes, EditSession::filedText(run)), stoppedBy,
                         journal ? &*journal : nullptr, disk::systemIo());
}

}  // namespace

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
    std::vector<Option> table;
    for (const SessionOption& option : sessionOptions()) {
        const auto take = [&o, &option](const std::string& text) { option.set(o, option.isFlag() ? "1" : text); };
        table.push_back({option.name, option.value, option.help, take});
    }
    return table;
}

std::string statusMessage(host::ResultStatus status) {
    if (status.noHandle()) return "the editor had no free file handle";
    if (status.denied()) return "access denied";
    if (status.tooBigForWindow()) return "too big for the editor's buffer in this window";
    if (status.cannotCreate()) return "cannot be created";
    if (status.windowInvalid()) return "the window is invalid (at least 20 x 6, top row 1-20, left column 1-61)";
    if (auto drive = status.invalidDriveLetter()) return "drive " + std::string(1, *drive) + ": is not valid";
    return "the editor ended with status " + std::to_string(status.word());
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
