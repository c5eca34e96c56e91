#include "app/edit_command.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "app/edit_session.h"
#include "app/filing.h"
#include "app/option_numbers.h"
#include "app/recovery.h"
#include "app/save_while_editing.h"
#include "app/sectioned_file.h"
#include "app/sections.h"
#include "app/say.h"
#include "app/session_options.h"
#include "app/terminal_links.h"
#include "console/key_words.h"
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
        status_.editor = editorViewOf(s, cursor);
        session_ = &s;
        ++status_.loopWaits;
    }
    // The editor's run has ended: nothing is known of the next until it waits.
    void forget() {
        session_ = nullptr;
        status_.editor.reset();
    }
    // The editor's state at its latest key wait, once it has waited.
    const editor::Session* session() const { return session_; }

private:
    terminal::HostStatus& status_;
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
    return parseWindow(p.window.value_or(windowForTerminal(p.terminal.rows, p.terminal.cols, !opened.readOnly.empty())));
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

// What the editor's lines are wide in the window.
int lineWidthOf(const EditPlan& p, const disk::OpenedFile& opened) {
    const editor::SessionArgs args = host::sessionArgsFor(p.optionWord, windowOf(p, opened));
    return args.windowRight - args.windowLeft + 1;
}

// The whole file as one section when the editor holds it, else cut into
// sections of about half of what it holds.
std::vector<SectionBounds> sectionsFor(const origins::StagedText& staged, const EditPlan& p,
                                       const disk::OpenedFile& opened) {
    const int width = lineWidthOf(p, opened);
    const SectionLimits all{static_cast<std::size_t>(editor::linesThatLoad(width, host::textCapacity)),
                            host::textCapacity - host::foundRecordSize - 1u};
    if (cutIntoSections(staged, width, all).size() == 1 &&
        origins::UneditedFiling(host::sessionArgsFor(p.optionWord, windowOf(p, opened)))(staged.bytes))
        return {{0, staged.pieces.size()}};
    std::vector<SectionBounds> sections = cutIntoSections(staged, width, sectionLimits(width));
    if (sections.size() > maxSections)
        throw disk::HostFileError{p.file.string() + ": " + withCommas(static_cast<long long>(sections.size())) +
                                  " sections of this window's size; ched edits a file in at most " +
                                  withCommas(static_cast<long long>(maxSections)) + ": split the file, or widen the window"};
    return sections;
}

// Why the editor refused a section's text (the whole file's, when it is one
// section): its longest line is longer than the editor holds in this window.
std::string tooLongALine(const SectionedFile& file, std::size_t at, int width) {
    const std::string bytes = file.original(at);
    std::size_t longest = 0, longestAt = 0, line = 0;
    for (std::size_t begin = 0; begin < bytes.size(); ++line) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n", begin), bytes.size());
        if (end - begin > longest) std::tie(longest, longestAt) = std::pair(end - begin, line);
        begin = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    const auto most = std::min(static_cast<long long>(host::textCapacity - host::foundRecordSize - 1),
                               static_cast<long long>(editor::linesThatLoad(width, host::textCapacity)) * width);
    return "line " + withCommas(static_cast<long long>(file.firstLineOf(at) + longestAt)) + " is too long for the editor: it has " +
           withCommas(static_cast<long long>(longest)) + " bytes, and at most about " + withCommas(most) +
           " fit in one line in this window; split the line with another tool, or widen the window";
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

// The keys typed at a section's first run: those that bring the editor to the
// modes the settings ask for, the settings' own keys, then the moves to where
// the user goes in the section.
terminal::Terminal::StartKeys startKeys(const EditOptions& o, std::vector<std::uint16_t> moves, const ChangeWatch& watch) {
    return [&o, moves = std::move(moves), &watch] {
        std::vector<std::uint16_t> keys = launch::startModeKeys(*watch.session(), o.start);
        keys.insert(keys.end(), o.startKeys.begin(), o.startKeys.end());
        keys.insert(keys.end(), moves.begin(), moves.end());
        return keys;
    };
}

// For +LINE, Ctrl-Home (which leaves the command row) to the section's first
// text row, then Down to the line; nothing without it.
std::vector<std::uint16_t> movesToLine(const EditOptions& o, const EditPlan& p, const disk::OpenedFile& opened,
                                       SectionedFile& file, std::size_t at) {
    if (!o.line) return {};
    origins::UneditedFiling unedited(host::sessionArgsFor(p.optionWord, windowOf(p, opened)));
    const int line = *o.line - static_cast<int>(file.firstLineOf(at)) + 1;
    const int editorLine = origins::editorLineOf(file.original(at), file.staged(at), line, unedited);
    std::vector<std::uint16_t> moves{console::keys::ctrlHome};
    moves.insert(moves.end(), static_cast<std::size_t>(editorLine - 1), console::keys::down);
    return moves;
}

// The command tail for the editor: the file's name on drive C, the option word and the window.
std::vector<std::uint8_t> tailFor(const EditPlan& p, const disk::OpenedFile& opened) {
    const Window w = windowFor(p, opened);
    return launch::buildTail({editorName(p.file), p.optionWord, static_cast<std::uint16_t>(w.top * 100 + w.left),
                              static_cast<std::uint16_t>(w.bottom * 100 + w.right)});
}

// The journal's keys do not fit the text: it is kept aside.
disk::HostFileError journalMisfit(const EditPlan& p, const journal::JournalWriter& journal) {
    return {p.file.string() + ": the journal's keys do not fit the text; it is kept as " +
            keepAside(journal.path()).string()};
}

// Thrown at the key loop by Alt-PgDn and Alt-PgUp, past every room of the
// editor as undo is: the run ends there, to go on in another section.
struct SectionSwitch {
    std::size_t to;
};

// One edit session in the terminal, section by section: everything the runs
// of the sections share, and the section the editor holds.
class TerminalSession {
public:
    TerminalSession(const EditOptions& o, const EditPlan& p, disk::OpenedFile& opened, SectionedFile& file,
                    journal::JournalWriter* journal, std::function<void()> savedMeanwhile)
        : o_(o), p_(p), opened_(opened), file_(file), journal_(journal), savedMeanwhile_(std::move(savedMeanwhile)),
          window_(windowFor(p, opened)), readOnlyRescue_(readOnlyRescueOf(opened)),
          title_(titleOf(opened, readOnlyRescue_)), tail_(tailFor(p, opened)),
          status_{p.file.filename().string(), !opened.readOnly.empty(), false,
                  host::sessionArgsFor(p.optionWord, windowOf(p, opened)).windowBottom,
                  tellOfEarlierRescues(opened.name).filename().string(), readOnlyRescue_} {
        if (!p.window) {  // the window fitted to the terminal: only the rows and columns it uses are shown
            status_.shownRows = window_.bottom;
            status_.shownCols = window_.right;
        }
        status_.rowGoesOn = [this](int row) {
            return watch_.session() && rowGoesOn(*watch_.session(), edit_->shadow(), row);
        };
    }

    // Runs the editor until it ends, from section `at` (which follows the
    // user); the bytes to save when it filed the text.
    std::optional<std::string> run(std::size_t& at);
    const launch::EditorRun& lastRun() const { return lastRun_; }

private:
    std::unique_ptr<EditSession> sectionEdit(std::size_t at);
    bool runSection(std::size_t& at, terminal::Terminal& terminal);
    std::optional<std::uint16_t> hostKey(std::uint16_t key, bool atLoop, std::size_t at, terminal::Terminal& terminal,
                                         SaveWhileEditing& saver);
    std::size_t leave(std::size_t at, std::size_t to, terminal::Terminal& terminal);

    const EditOptions& o_;
    const EditPlan& p_;
    disk::OpenedFile& opened_;
    SectionedFile& file_;
    journal::JournalWriter* journal_;
    std::function<void()> savedMeanwhile_;
    Window window_;
    std::string readOnlyRescue_, title_;
    std::vector<std::uint8_t> tail_;
    terminal::HostStatus status_;
    ChangeWatch watch_{status_};
    std::unique_ptr<EditSession> edit_;
    launch::EditorRun lastRun_;
};

// A fresh edit of one section.
std::unique_ptr<EditSession> TerminalSession::sectionEdit(std::size_t at) {
    auto edit = std::make_unique<EditSession>(file_.staged(at), editorName(p_.file), opened_.identity.exists, tail_,
                                              o_.mono);
    edit->journal = journal_;
    edit->prepare = [this](pc::Pc& machine) { paintHostScreen(machine, window_, title_); };
    return edit;
}

std::optional<std::string> TerminalSession::run(std::size_t& at) {
    edit_ = sectionEdit(at);
    // Keys at the start are a recovered session's: they must fit its text.
    if (journal_ && !file_.history(at).keys().empty() && !edit_->fits(file_.history(at))) throw journalMisfit(p_, *journal_);
    // A recovered session had its start keys already: they are among the history's.
    terminal::Terminal terminal(edit_->machine(), o_.escDelay, status_, terminalHooks(),
                                file_.history(at).keys().empty() ? startKeys(o_, movesToLine(o_, p_, opened_, file_, at), watch_)
                                      : terminal::Terminal::StartKeys{});
    if (file_.count() > 1) terminal.say(status_.fileName + "  " + file_.where(at));
    if (!o_.notices.empty()) terminal.say(o_.notices.front());
    while (!runSection(at, terminal)) {
    }
    edit_->prepare = edit_->show = nullptr;  // they reach this session's window, title and terminal
    if (!lastRun_.result || !host::ResultStatus(lastRun_.result->status).filed()) return std::nullopt;
    return file_.wholeWith(at, edit_->savedBytes(file_.original(at), EditSession::filedText(lastRun_)));
}

// Runs the editor on section `at` until it ends (true) or the user goes to
// another section (false, `at` then naming it).
bool TerminalSession::runSection(std::size_t& at, terminal::Terminal& terminal) {
    status_.section = file_.count() > 1 ? file_.where(at) : "";
    edit_->show = [&terminal](pc::Pc& machine) { terminal.show(machine); };
    launch::UndoHistory& history = file_.history(at);
    launch::SessionKeyHooks hooks{
        {}, [&terminal] { terminal.beep(); }, [&terminal] { return stepOfPasteKey(terminal.pastePart()); }};
    SaveWhileEditing saver({*edit_, history, opened_, file_, at, status_, terminal, savedMeanwhile_});
    hooks.hostKey = [this, at, &terminal, &saver](std::uint16_t key, bool atLoop) {
        return hostKey(key, atLoop, at, terminal, saver);
    };
    try {
        // The saver last: it sees the shadow's image of this key wait.
        lastRun_ = edit_->run(history, terminal, hooks, &watch_, &saver);
        return true;
    } catch (const SectionSwitch& to) {
        at = leave(at, to.to, terminal);
        return false;
    }
}

// Alt-PgDn and Alt-PgUp at the key loop go to the next and the previous
// section; every other key is the saver's to take or pass on.
std::optional<std::uint16_t> TerminalSession::hostKey(std::uint16_t key, bool atLoop, std::size_t at,
                                                      terminal::Terminal& terminal, SaveWhileEditing& saver) {
    if (key != console::keys::altPgDn && key != console::keys::altPgUp) return saver.hostKey(key, atLoop);
    const bool next = key == console::keys::altPgDn;
    if (!atLoop || (next ? at + 1 >= file_.count() : at == 0)) {
        terminal.beep();
        return std::nullopt;
    }
    throw SectionSwitch{next ? at + 1 : at - 1};
}

// Files section `at` as F9 would and keeps its bytes, then starts the editor
// on section `to`; returns the section the editor holds now.
std::size_t TerminalSession::leave(std::size_t at, std::size_t to, terminal::Terminal& terminal) {
    launch::UndoHistory& history = file_.history(at);
    if (!history.keys().empty()) {
        const std::optional<std::string> bytes = edit_->savedByF9Now(history, file_.original(at));
        if (!bytes) {
            terminal.beep();
            terminal.say("The editor did not file this section: it stays");
            to = at;
        } else {
            file_.keep(at, *bytes);
        }
    }
    if (to != at) {
        if (journal_) journal_->record(launch::KeyEvent::section, static_cast<std::uint16_t>(to));
        terminal.say(status_.fileName + "  " + file_.where(to));
    }
    std::unique_ptr<EditSession> next = sectionEdit(to);
    terminal.show(next->machine());
    edit_ = std::move(next);
    watch_.forget();
    // A section seen for the first time opens at its first line, or at its last going back.
    using namespace console::keys;
    const std::vector<std::uint16_t> moves = to > at ? std::vector{ctrlHome} : std::vector{ctrlHome, ctrlPgDn};
    if (file_.history(to).keys().empty()) terminal.typeFirst(startKeys(o_, moves, watch_));
    return to;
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

// A recovered session's keys, section by section: the section the user was in
// runs them again when the editor starts; every other section is filed from
// its keys now, as leaving it did.
void takeUpSections(RecoveredSections recovered, SectionedFile& file, const EditOptions& o, const EditPlan& p,
                    const disk::OpenedFile& opened, const journal::JournalWriter& journal) {
    for (auto& [section, history] : recovered.histories) {
        if (section >= file.count()) throw journalMisfit(p, journal);
        file.history(section) = std::move(history);
        if (section == recovered.section) continue;
        EditSession edit(file.staged(section), editorName(p.file), opened.identity.exists, tailFor(p, opened), o.mono);
        const std::optional<std::string> bytes =
            edit.fits(file.history(section)) ? edit.savedByF9Now(file.history(section), file.original(section))
                                             : std::nullopt;
        if (!bytes) throw journalMisfit(p, journal);
        file.keep(section, *bytes);
    }
    if (recovered.section >= file.count()) throw journalMisfit(p, journal);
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
    SectionedFile file(opened.bytes, staged, sectionsFor(staged, p, opened));
    if ((stoppedBy = disk::SignalGuard::stopSignal()) != 0) return 1;  // asked to stop before anything was edited
    std::optional<journal::JournalWriter> journal = journalFor(start, o, opened, utf8);
    std::size_t at = o.line ? file.sectionOfLine(static_cast<std::size_t>(*o.line)) : 0;
    if (start.recovering && journal) {
        at = start.recovered.section;
        takeUpSections(std::move(start.recovered), file, o, p, opened, *journal);
    }
    // A save while editing leaves the file as saved: the journal starts again from there.
    const auto savedMeanwhile = [&] {
        if (journal) journal->startAgain(journalHeaderFor(o, opened, utf8));
    };
    TerminalSession session(o, p, opened, file, journal ? &*journal : nullptr, savedMeanwhile);
    const std::optional<std::string> text = session.run(at);
    const launch::EditorRun& run = session.lastRun();
    stoppedBy = disk::SignalGuard::stopSignal();
    if (journal && !journal->trouble().empty()) complain("no journal was kept: " + journal->trouble());
    if (!run.result) throw disk::HostFileError{p.file.string() + ": the editor gave no result"};
    const host::ResultStatus status(run.result->status);
    if (status.quit()) {
        if (journal) journal->discard();
        if (stoppedBy == 0) leaveNow();
        return 0;
    }
    if (status.fileTooBigForTheBuffer() || status.tooBigForWindow())
        throw disk::HostFileError{p.file.string() + ": " + tooLongALine(file, at, lineWidthOf(p, opened))};
    if (!text) throw disk::HostFileError{p.file.string() + ": " + statusMessage(status)};
    return keepFiledText(opened, *text, stoppedBy, journal ? &*journal : nullptr, disk::systemIo());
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
