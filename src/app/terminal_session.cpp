#include "app/terminal_session.h"

#include "cli/say.h"
#include "console/key_words.h"
#include "disk/own_names.h"
#include "editing/recovery.h"
#include "editing/section_fit.h"
#include "launch/session_keys.h"
#include "launch/start_modes.h"
#include "line_keys/find_across.h"
#include "line_keys/ready_keys.h"
#include "line_keys/whole_line_keys.h"
#include "startup/result_status.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Around a window that leaves part of the screen free: a plain background and a title row.
void paintHostScreen(pc::Pc& machine, const cli::Window& w, const std::string& title) {
    const bool fullScreen = w.top <= 1 && w.left <= 1 && w.bottom >= pc::screenRows && w.right >= pc::screenCols;
    if (fullScreen) return;
    const std::uint16_t seg = machine.video.videoSegment();
    const int titleRow = w.top > 1 ? 0 : (w.bottom < pc::screenRows ? pc::screenRows - 1 : -1);
    const bool fullWidth = w.left <= 1;
    for (int row = 0; row < pc::screenRows; ++row) {
        const bool isTitle = row == titleRow && fullWidth;
        for (int col = 0; col < pc::screenCols; ++col) {
            const char c = isTitle && col < static_cast<int>(title.size()) ? title[col] : ' ';
            machine.memory.write16(
                seg, pc::cellOffset(row, col),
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
    if (!opened.readOnly.empty())
        return " ched: " + name + "  [read-only: F9 keeps the text in " + readOnlyRescue + "]";
    return " ched: " + name + "    F1 help   F9 save   F4 quit";
}

// A paste is one step to undo; the keys that bring the editor to its start
// are no step at all, so that no undo goes back past them.
launch::KeyEvent stepOfQueuedKey(const terminal::Terminal& terminal) {
    if (terminal.queued().startKeyRead()) return launch::KeyEvent::joinedKey;
    switch (terminal.queued().pastePart()) {
    case keyboard::QueuedKeys::PastePart::first:
        return terminal.queued().pasteJoinsStep() ? launch::KeyEvent::joinedKey : launch::KeyEvent::stepKey;
    case keyboard::QueuedKeys::PastePart::rest: return launch::KeyEvent::joinedKey;
    case keyboard::QueuedKeys::PastePart::none: break;
    }
    return launch::KeyEvent::loopKey;
}

// Says where text kept from earlier sessions is, before the editor covers the
// screen (the words stay on it afterwards); the latest, or nothing.
fs::path tellOfEarlierRescues(const fs::path& name) {
    const std::vector<fs::path> rescues = disk::rescuesOf(name);
    if (rescues.empty()) return {};
    std::string where = name.string() + ": text kept from an earlier session is in";
    for (const fs::path& rescue : rescues) {
        where += ' ';
        where += rescue.string();
    }
    cli::complain(where);
    return rescues.back();
}

// The keys typed at a section's first run: those that bring the editor to the
// modes the settings ask for, the settings' own keys, then the moves to where
// the user goes in the section.
terminal::Terminal::StartKeys startKeys(const editing::EditPlan& p, std::vector<std::uint16_t> moves,
                                        const ChangeWatch& watch) {
    return [&p, moves = std::move(moves), &watch] {
        std::vector<std::uint16_t> keys = launch::startModeKeys(*watch.session(), p.start);
        keys.insert(keys.end(), p.startKeys.begin(), p.startKeys.end());
        keys.insert(keys.end(), moves.begin(), moves.end());
        return keys;
    };
}

// The keys in a section just entered at a line: its start keys, the first
// time, then the moves to the line, counted in the text the editor holds
// once it waits, and what is typed there.
terminal::Terminal::StartKeys arrivingAt(const editing::EditPlan& p, bool firstRun, Arrival arrival,
                                         const ChangeWatch& watch, const origins::OriginShadow& shadow) {
    return [&p, firstRun, arrival = std::move(arrival), &watch, &shadow] {
        std::vector<std::uint16_t> keys = firstRun ? startKeys(p, {}, watch)() : std::vector<std::uint16_t>{};
        const editor::Session& s = *watch.session();
        const std::vector<std::uint16_t> moves = arrival.atEnd ? line_keys::movesToEndOfLine(s, shadow, arrival.line)
                                                               : line_keys::movesToFileLine(s, shadow, arrival.line);
        keys.insert(keys.end(), moves.begin(), moves.end());
        keys.insert(keys.end(), arrival.then.begin(), arrival.then.end());
        return keys;
    };
}

}  // namespace

TerminalSession::TerminalSession(const editing::EditPlan& p, disk::OpenedFile& opened, editing::SectionedFile& file,
                                 journal::JournalWriter* journal, disk::SessionRescue& rescue,
                                 std::function<void()> savedMeanwhile)
    : p_(p),
      opened_(opened),
      file_(file),
      journal_(journal),
      rescue_(rescue),
      savedMeanwhile_(std::move(savedMeanwhile)),
      readOnlyRescue_(readOnlyRescueOf(opened)),
      title_(titleOf(opened, readOnlyRescue_)),
      status_{.fileName = p.file.filename().string(),
              .readOnly = !opened.readOnly.empty(),
              .messageRow = p.session.windowBottom,
              .earlierRescue = tellOfEarlierRescues(opened.name).filename().string(),
              .readOnlyRescue = readOnlyRescue_} {
    if (!p.windowGiven) {  // the window fitted to the terminal: only the rows and columns it uses are shown
        status_.shownRows = p.window.bottom;
        status_.shownCols = p.window.right;
    }
    status_.mouse = p.mouse;
    status_.rowGoesOn = [this](int row) {
        return watch_.session() && rowGoesOn(*watch_.session(), edit_->shadow(), row);
    };
}

// A fresh edit of one section.
std::unique_ptr<editing::EditSession> TerminalSession::sectionEdit(SectionIndex at) {
    status_.characters = file_.staged(at).characters;
    status_.pasteTabWidth = file_.staged(at).tabStopsApart();
    status_.readAs = staging::howRead(file_.staged(at));
    auto edit = std::make_unique<editing::EditSession>(file_.staged(at), editing::editorName(p_.file),
                                                       opened_.identity.exists, p_.tail, p_.mono);
    edit->journal = journal_;
    if (p_.wrapsEndLines) edit->endLinesAtWraps();
    edit->prepare = [this](pc::Pc& machine) { paintHostScreen(machine, p_.window, title_); };
    watch_.follow(edit->shadow(), static_cast<long>(file_.firstLineOf(at)));
    return edit;
}

TerminalSession::Outcome TerminalSession::run(SectionIndex at) {
    // Before a key is typed: a section the editor cannot take is no place to begin.
    if (file_.count() > 1 && !holds(at))
        throw disk::HostFileError{p_.file.string() + ": " + editing::tooLongALine(file_, at, p_.lineWidth())};
    edit_ = sectionEdit(at);
    const launch::UndoHistory& history = file_.history(at);
    // Keys at the start are a recovered session's: they must fit its text.
    if (journal_ && !history.keys().empty() && !edit_->fits(file_.history(at)))
        throw editing::journalMisfit(p_.file, journal_->path());
    // A recovered session had its start keys already: they are among the history's.
    terminal::Terminal terminal(edit_->machine(), p_.escDelayMs, status_, terminalHooks(), firstKeys(at));
    // Where the text stands and how it is read, on the message row as on the
    // title row; with no title row, the file's name and the keys to begin with.
    std::string where = file_.count() > 1 ? "  " + file_.where(at) : "";
    if (!status_.readAs.empty()) where += "  [" + status_.readAs + "]";
    if (!terminal.showsTitle()) where += "   F1 help  F9 save, end  Ctrl-S save  F4 quit";
    if (!where.empty()) terminal.say(status_.fileName + where);
    if (!p_.notices.empty()) terminal.say(p_.notices.front());
    Outcome outcome;
    for (;;) {
        std::variant<launch::EditorRun, SectionIndex> ran = runSection(at, terminal);
        if (const SectionIndex* goneTo = std::get_if<SectionIndex>(&ran)) {
            at = *goneTo;
            continue;
        }
        outcome.run = std::get<launch::EditorRun>(std::move(ran));
        break;
    }
    edit_->prepare = edit_->show = nullptr;  // they reach this session's window, title and terminal
    outcome.section = at;
    outcome.merged = std::exchange(merged_, std::nullopt);
    const bool filed = outcome.run.result && startup::ResultStatus(outcome.run.result->status).filed();
    if (!outcome.merged && filed)
        outcome.text = edit_->savedText(file_.original(at), editing::EditSession::filedText(outcome.run));
    return outcome;
}

// Runs the editor on section `at` until it ends, or the user goes to another section.
std::variant<launch::EditorRun, SectionIndex> TerminalSession::runSection(SectionIndex at,
                                                                          terminal::Terminal& terminal) {
    status_.section = file_.count() > 1 ? file_.where(at) : "";
    edit_->show = [&terminal](pc::Pc& machine) { terminal.show(machine); };
    launch::UndoHistory& history = file_.history(at);
    launch::HostHooks hooks;
    hooks.refused = [&terminal] { terminal.beep(); };
    hooks.atLoopAs = [&terminal] { return stepOfQueuedKey(terminal); };
    hooks.pasteBegun = [&terminal]() -> std::optional<launch::Paste> {
        const keyboard::QueuedKeys& queued = terminal.queued();
        if (queued.pastePart() != keyboard::QueuedKeys::PastePart::first) return std::nullopt;
        return launch::Paste{.end = queued.pasteKeyCount(),
                             .bytes = queued.pasted(),
                             .column = queued.pasteColumn(),
                             .joinsLine = queued.pasteJoinsLine()};
    };
    editing::SaveWhileEditing saver({*edit_, history, opened_, file_, at, status_, terminal, rescue_, savedMeanwhile_,
                                     [this](std::string text, std::size_t line) {
                                         merged_ = Merged{std::move(text), line};
                                     }});
    hooks.hostKey = [this, at, &terminal, &saver](std::uint16_t key, bool atLoop) {
        return hostKey(key, atLoop, at, terminal, saver);
    };
    // The keys hostKey planned (Ctrl-G's moves, a find's, a join's …) stand
    // for the key it gave.
    hooks.expand = [this](std::uint16_t key, const editor::Session& s) {
        if (!expandNext_.empty()) return std::exchange(expandNext_, {});
        if (p_.ready)
            if (std::optional<std::vector<std::uint16_t>> keys = line_keys::readyStartKeys(key, s, p_.start))
                return *keys;
        return line_keys::wholeLineKeys(key, s, edit_->shadow(), p_.ready);
    };
    // After the shadow: the watch tells the terminal where lines begin, the
    // saver sees the shadow's image of this key wait.
    key_loop::ObserverPair afterShadow(watch_, saver);
    launch::EditorRun run = edit_->run(history, terminal, hooks, nullptr, &afterShadow);
    if (!run.endedByHost || merged_) return run;
    const SectionSwitch to = *std::exchange(switchTo_, std::nullopt);
    return leave(at, to.to, terminal, to.arrival);
}

// Ends the editor's run at the key: the session goes on in another section.
launch::HostKey TerminalSession::switchTo(SectionSwitch to) {
    switchTo_ = std::move(to);
    return {std::nullopt, true};
}

// Alt-PgDn and Alt-PgUp at the key loop go to the next and the previous
// section; in a file of one section they stand for Ctrl-PgDn and Ctrl-PgUp,
// which some terminals keep to themselves. Every other key is the saver's to
// take or pass on.
launch::HostKey TerminalSession::hostKey(std::uint16_t key, bool atLoop, SectionIndex at, terminal::Terminal& terminal,
                                         editing::SaveWhileEditing& saver) {
    using namespace console::keys;
    if (key == hostTurn) return turnTaken(atLoop, at, terminal);
    if (replacing_ && replacing_->asking && atLoop) return replaceAnswer(key, at, terminal);
    if (question_.asking()) {
        std::string shown;
        line_keys::TextQuestion::Answer answer = question_.take(key, shown);
        terminal.say(shown);
        if (answer.text) return answered(std::move(*answer.text), at, terminal);
        if (answer.taken) return {};
    }
    if (lineQuestion_.asking()) {
        std::string shown;
        const line_keys::LineQuestion::Answer answer = lineQuestion_.take(key, shown);
        terminal.say(shown);
        if (answer.line) return goToLine(*answer.line, at, terminal);
        if (answer.taken) return {};
    }
    // The user's keys at the key loop: bound to actions by the settings, and
    // the ready start's; the host's own (start keys, a paste's) are the editor's.
    const bool usersKey = atLoop && watch_.session() && stepOfQueuedKey(terminal) == launch::KeyEvent::loopKey;
    std::optional<launch::KeyEvent> countsAs;
    if (usersKey) {
        if (const auto bound = p_.keys.find(key); bound != p_.keys.end()) key = bound->second;
        if (p_.ready) {
            countsAs = typingSteps_.countOf(key, launch::TypingSteps::Clock::now());
            if (key_loop::stepKindOf(key) != key_loop::StepKind::move) {  // the key may change the cursor's line
                layOutNext_ = true;
                terminal.takeTurn();
            }
        }
        if (std::optional<launch::HostKey> taken = readyKey(key, at, terminal)) return *taken;
    }
    if (key == ctrl('g') && atLoop && watch_.session()) {
        terminal.say(lineQuestion_.ask(linesInFile(at)));
        return {};
    }
    if (atLoop && watch_.session() && line_keys::runsCommand(key, *watch_.session()))
        if (const std::optional<line_keys::FindCommand> find = line_keys::findOnCommandRow(*watch_.session()))
            if (std::optional<launch::HostKey> found = findWithOptions(*find, key, at, terminal, false)) return *found;
    if (key != altPgDn && key != altPgUp) {
        launch::HostKey given = saverKey(key, atLoop, saver);
        if (given.key == key) given.countsAs = countsAs;
        return given;
    }
    if (file_.count() == 1) return saverKey(key == altPgDn ? ctrlPgDn : ctrlPgUp, atLoop, saver);
    const bool next = key == altPgDn;
    if (!atLoop || (next ? !file_.has(at + 1) : at.value == 0)) {
        terminal.beep();
        return {};
    }
    const SectionIndex to = at + (next ? 1 : -1);
    if (!mayEnter(to, terminal)) return {};  // refused at the key: the session goes on where it was
    return switchTo({to, {}});
}

// The host's turn at the key wait its keys brought the editor to: what it
// does next from there.
launch::HostKey TerminalSession::turnTaken(bool atLoop, SectionIndex at, terminal::Terminal& terminal) {
    if (!indentNext_.empty()) return indentTurn(atLoop, terminal);
    if (replacing_) return replaceTurn(atLoop, at, terminal);
    if (std::exchange(showFound_, false) && atLoop && watch_.session()) return foundTurn(at, terminal);
    if (std::exchange(layOutNext_, false)) return layOutTurn(atLoop, at, terminal);
    return {};
}

// The editor keys the key the host gives stands for: the first of them,
// given now; nothing where there are none.
launch::HostKey TerminalSession::standFor(std::vector<std::uint16_t> keys) {
    expandNext_ = std::move(keys);
    return {expandNext_.empty() ? std::nullopt : std::optional(expandNext_.front())};
}

// The cursor's line, brought onto the window's last row, scrolled up to a third of the way down.
launch::HostKey TerminalSession::showBelowCursor() { return standFor(line_keys::movesToShowBelow(*watch_.session())); }

// How many lines the file holds, with the section the editor holds as it stands.
std::size_t TerminalSession::linesInFile(SectionIndex at) const {
    return file_.totalLines(at, line_keys::linesHeld(*watch_.session(), edit_->shadow()));
}

// The ready start's keys that the host takes, at the key loop: Ctrl-Home and
// Ctrl-End go to the file's first line and the end of its last, in whichever
// section holds it (the editor's go to the window's top and bottom rows),
// Ctrl-F and Ctrl-R ask what to find and replace, Tab and Shift-Tab indent
// and dedent marked lines and Ctrl-/ comments lines, Enter keeps the line's
// indentation, Backspace and Del join lines, Tab in insert mode types a tab
// (a paste of one, saved as the tab it is), and a key that does nothing says
// what does; nothing for any other key.
std::optional<launch::HostKey> TerminalSession::readyKey(std::uint16_t key, SectionIndex at,
                                                         terminal::Terminal& terminal) {
    using namespace console::keys;
    const editor::Session& s = *watch_.session();
    if (terminal.showsPage()) {  // the keys page: Esc goes back to the text, any other key on to the editor's help
        terminal.takePageAway();
        return launch::HostKey{key == esc ? std::nullopt : std::optional(f1)};
    }
    if (p_.ready && key == f1) {
        terminal.showPage(launch::keysPage(p_.keys, p_.lineWidth()));
        return launch::HostKey{};
    }
    if (!p_.ready || s.commandMode || s.tabsMode) return std::nullopt;
    if (key == ctrlHome) return goToLine(1, at, terminal);
    if (key == ctrlEnd) return goToLine(linesInFile(at), at, terminal, true);
    if (key == ctrl('f') || key == ctrl('r')) {
        asked_ = key == ctrl('f') ? Asked::find : Asked::replace;
        terminal.say(question_.ask(key == ctrl('f') ? "Find: " : "Replace: ", lastFound_, *status_.characters, false,
                                   &findOptions_));
        return launch::HostKey{};
    }
    if (std::optional<launch::HostKey> rewritten = markedLinesKey(key, at, terminal)) return rewritten;
    if (key == enter)
        if (std::optional<launch::HostKey> indented = enterIndented(at, terminal)) return indented;
    if (key == backspace || key == del)
        if (std::optional<launch::HostKey> joined = joinLines(key, at, terminal)) return joined;
    if (key == tab && s.insertMode && p_.start.tabKey == launch::TabKey::tab) {
        terminal.typeAsPasted("\t");
        return launch::HostKey{};
    }
    if (const std::optional<std::string> note = launch::noActionNote(key); note && !s.graphicMode) {
        terminal.say(*note);
        terminal.beep();
        return launch::HostKey{};
    }
    return std::nullopt;
}

// The saver takes the key or passes it on; a save merged with changes made
// outside ends the editor's run, to go on with the merged text.
launch::HostKey TerminalSession::saverKey(std::uint16_t key, bool atLoop, editing::SaveWhileEditing& saver) {
    const std::optional<std::uint16_t> passed = saver.hostKey(key, atLoop);
    if (merged_) return {std::nullopt, true};
    return {passed};
}

// Goes to the file line, or to its end: in this section with the editor's
// keys for it (the first given now, the rest as the keys it stands for), in
// another by leaving this one, unless the editor cannot take that one.
launch::HostKey TerminalSession::goToLine(std::size_t line, SectionIndex at, terminal::Terminal& terminal, bool atEnd) {
    const editor::Session& s = *watch_.session();
    const editing::SectionedFile::LinePlace place =
        file_.placeOfLine(line, at, line_keys::linesHeld(s, edit_->shadow()));
    if (place.section == at) {
        return standFor(atEnd ? line_keys::movesToEndOfLine(s, edit_->shadow(), place.line)
                              : line_keys::movesToFileLine(s, edit_->shadow(), place.line));
    }
    if (!mayEnter(place.section, terminal)) return {};
    return switchTo({place.section, {place.line, atEnd, {}}});
}

// The keys typed before the user's at the start: the start keys, and for
// +LINE the moves to the line; none for a recovered session, whose history has them.
terminal::Terminal::StartKeys TerminalSession::firstKeys(SectionIndex at) const {
    if (!file_.history(at).keys().empty()) return {};
    if (!p_.line) return startKeys(p_, {}, watch_);
    const std::size_t line = static_cast<std::size_t>(*p_.line) - file_.firstLineOf(at) + 1;
    return arrivingAt(p_, true, {line, false, {}}, watch_, edit_->shadow());
}

// Whether the editor takes section `at`, whose text it starts from whatever keys follow.
bool TerminalSession::holds(SectionIndex at) { return editing::editorHolds(file_.staged(at), p_); }

// Whether the user may go to section `to`; where the editor cannot take it, a
// beep and the message row say why.
bool TerminalSession::mayEnter(SectionIndex to, terminal::Terminal& terminal) {
    if (holds(to)) return true;
    terminal.beep();
    terminal.say(editing::tooLongALineShort(file_, to, p_.lineWidth()));
    return false;
}

// Files section `at` as F9 would and keeps its bytes, then starts the editor
// on section `to`; returns the section the editor holds now.
SectionIndex TerminalSession::leave(SectionIndex at, SectionIndex to, terminal::Terminal& terminal,
                                    const Arrival& arrival) {
    if (!file_.keepAsFiled(at, *edit_)) {
        terminal.beep();
        terminal.say("The editor did not file this section: it stays");
        to = at;
    }
    if (to != at) {
        if (journal_) journal_->record(launch::KeyEvent::section, static_cast<std::uint16_t>(to.value));
        terminal.say(status_.fileName + "  " + file_.where(to));
    }
    std::unique_ptr<editing::EditSession> next = sectionEdit(to);
    terminal.show(next->machine());
    edit_ = std::move(next);
    watch_.forget();
    // A section seen for the first time opens at its first line, or at its last going back.
    using namespace console::keys;
    const std::vector<std::uint16_t> moves = to > at ? std::vector{ctrlHome} : std::vector{ctrlHome, ctrlPgDn};
    const bool firstRun = file_.history(to).keys().empty();
    if (arrival.line > 0 && to != at)
        terminal.typeFirst(arrivingAt(p_, firstRun, arrival, watch_, edit_->shadow()));
    else if (firstRun)
        terminal.typeFirst(startKeys(p_, moves, watch_));
    return to;
}

}  // namespace app
