#include "app/edit_command.h"

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>
#include <utility>

#include "app/terminal_session.h"
#include "cli/say.h"
#include "disk/opened_file.h"
#include "disk/saving.h"
#include "disk/signal_guard.h"
#include "disk/stale_temporaries.h"
#include "editing/edit_plan.h"
#include "editing/edit_session.h"
#include "editing/filing.h"
#include "editing/recovery.h"
#include "editing/save_while_editing.h"
#include "editing/section_fit.h"
#include "editing/sectioned_file.h"
#include "editing/sections.h"
#include "journal/journal_writer.h"
#include "staging/text_form.h"
#include "startup/invocation.h"
#include "startup/protocol_words.h"

namespace app {

namespace fs = std::filesystem;

namespace {

bool utf8Locale() {
    std::setlocale(LC_ALL, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// A terminal too small for the least window is refused before the screen
// changes; one that shrinks later shows the part of the window that holds the cursor.
void refuseATooSmallTerminal(const editing::EditPlan& p, const disk::OpenedFile& opened) {
    const int leastRows = startup::leastWindowRows + (opened.readOnly.empty() ? 0 : 1);  // and the read-only title row
    if (p.windowGiven || (p.terminal.rows >= leastRows && p.terminal.cols >= startup::leastWindowCols)) return;
    throw std::runtime_error("ched needs a terminal of at least " + std::to_string(startup::leastWindowCols) + " x " +
                             std::to_string(leastRows) + " (columns x rows); this one is " +
                             std::to_string(p.terminal.cols) + " x " + std::to_string(p.terminal.rows) +
                             ": make it larger and start again");
}

// The whole file as one section when the editor holds it, else cut into
// sections of about half of what it holds.
std::vector<editing::SectionBounds> sectionsFor(const staging::StagedText& staged, const editing::EditPlan& p) {
    if (editing::editorHolds(staged, p)) return {{0, staged.pieceCount()}};
    const int width = p.lineWidth();
    std::vector<editing::SectionBounds> sections =
        editing::cutIntoSections(staged, width, editing::sectionLimits(width));
    if (sections.size() > editing::maxSections)
        throw disk::HostFileError{p.file.string() + ": " +
                                  editing::withCommas(static_cast<long long>(sections.size())) +
                                  " sections of this window's size; ched edits a file in at most " +
                                  editing::withCommas(static_cast<long long>(editing::maxSections)) +
                                  ": split the file, or widen the window"};
    return sections;
}

// Starts the journal of this session, continuing the recovered one; none
// where no state directory can be told. Its header's copy of the file is
// opened.bytes, unchanged while the journal lives.
void startJournal(std::optional<journal::JournalWriter>& journal, const editing::EditStart& start,
                  const cli::EditOptions& o, const disk::OpenedFile& opened, bool utf8) {
    journal.reset();
    if (start.journalPath.empty()) return;
    journal::JournalHeader header{static_cast<std::int64_t>(std::time(nullptr)),
                                  opened.target.string(),
                                  opened.identity,
                                  editing::sessionSettings(o, utf8),
                                  {},
                                  journal::journalName(opened.name).string()};
    journal.emplace(start.journalPath, std::move(header), opened.bytes, start.recovering);
}

// A recovered session takes up its journal's options and text; a journal whose
// options ched does not take is told of as the command line's would be, and kept aside.
void takeUpRecovered(const editing::EditStart& start, cli::EditOptions& o, disk::OpenedFile& opened, bool& utf8) {
    try {
        editing::takeUpJournal(start.header, o, opened, utf8);
    } catch (const std::invalid_argument& e) {
        throw disk::HostFileError{opened.name.string() + ": the journal's options cannot be used (" + e.what() +
                                  "); it is kept as " + editing::keepAside(start.journalPath).string()};
    }
}

// Ends the process after a quit: the terminal is given back and nothing was
// saved, so the text, the origins and the machine need not be freed one
// allocation at a time (the system takes them back at once).
[[noreturn]] void leaveNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

// A journal whose keys cannot all be replayed is kept aside, never offered
// again; the sections whose keys were replayed go to a rescue, which is named.
disk::HostFileError recoveryFailed(const editing::SectionedFile& file, editing::SectionIndex at,
                                   const editing::EditPlan& p, const disk::OpenedFile& opened,
                                   const journal::JournalWriter& journal) {
    disk::HostFileError failed = editing::journalMisfit(p.file, journal.path());
    if (file.has(at) && file.othersChanged(at)) {
        const fs::path kept = disk::rescueText(
            opened.name, file.wholeWith(at, {std::string(file.original(at)), {}}).bytes.joined(), disk::systemIo());
        failed =
            disk::HostFileError{std::string(failed.what()) + "; the sections it recovered are in " + kept.string()};
    }
    return failed;
}

// A recovered session's keys, section by section: the section the user was in
// runs them again when the editor starts (one the editor cannot take makes
// the journal unfit); every other section is filed from its keys now, as
// leaving it did.
void takeUpSections(editing::RecoveredSections recovered, editing::SectionedFile& file, const editing::EditPlan& p,
                    const disk::OpenedFile& opened, const journal::JournalWriter& journal) {
    const editing::SectionIndex at = recovered.section;
    for (auto& [section, history] : recovered.histories) {
        if (!file.has(section)) throw recoveryFailed(file, at, p, opened, journal);
        file.history(section) = std::move(history);
        if (section == at) continue;
        editing::EditSession edit(file.staged(section), editing::editorName(p.file), opened.identity.exists, p.tail,
                                  p.mono);
        if (!edit.fits(file.history(section)) || !file.keepAsFiled(section, edit))
            throw recoveryFailed(file, at, p, opened, journal);
    }
    if (!file.has(at) || (file.count() > 1 && !editing::editorHolds(file.staged(at), p)))
        throw recoveryFailed(file, at, p, opened, journal);
}

// The text and the start a session goes on with after a Ctrl-S merged it
// with changes made outside: the file as saved, which the editor starts on
// anew at the line it was on, saying so.
void goOnWithMerged(const TerminalSession::Merged& merged, disk::OpenedFile& opened, cli::EditOptions& o) {
    opened.bytes = merged.text;
    opened.identity = disk::identityOf(opened.target);
    o.line = static_cast<int>(std::min<std::size_t>(merged.line, INT_MAX));
    o.notices = {"Saved " + opened.name.filename().string() + ", merged with changes made outside"};
}

// Edits the file; a stop signal that arrived while editing has been dealt with
// (the text kept in FILE.save) when stoppedBy names it.
int edit(const cli::EditOptions& given, int& stoppedBy) {
    disk::OpenedFile opened = disk::openForEditing(given.file, disk::systemIo());
    for (const fs::path& rescue : disk::clearStaleTemporaries(opened, disk::systemIo()))
        cli::complain(opened.name.string() +
                      ": a save that was cut short left text found nowhere else; it is kept in " + rescue.string());
    editing::EditStart start = editing::beginEdit(opened);
    if (start.leave) return 0;
    cli::EditOptions o = given;
    bool utf8 = utf8Locale();
    if (start.recovering) takeUpRecovered(start, o, opened, utf8);
    if (!start.notice.empty()) o.notices.push_back(start.notice);
    editing::EditPlan p = editing::plan(o, opened, terminal::terminalSize().value_or(terminal::TerminalSize{}));
    refuseATooSmallTerminal(p, opened);
    std::optional<journal::JournalWriter> journal;
    startJournal(journal, start, o, opened, utf8);
    disk::SessionRescue rescue;  // one for the session, however often it saves there
    for (int merges = 0;; ++merges) {
        const staging::StagedText staged = staging::stageText(p.file.string(), opened.bytes, p.encoding, p.eol, utf8,
                                                              p.tabWidth, p.rowWidth, startup::textCapacity);
        editing::SectionedFile file(opened.bytes, staged, sectionsFor(staged, p));
        if ((stoppedBy = disk::SignalGuard::stopSignal()) != 0) return 1;  // asked to stop before anything was edited
        editing::SectionIndex at =
            p.line ? file.sectionOfLine(static_cast<std::size_t>(*p.line)) : editing::SectionIndex{};
        if (std::exchange(start.recovering, false) && journal) {
            at = start.recovered.section;
            for (const auto& [code, c] : start.recovered.codes) staged.characters->give(code, c);
            takeUpSections(std::move(start.recovered), file, p, opened, *journal);
        }
        // A save while editing leaves the file as saved: the journal goes on from there.
        const auto savedMeanwhile = [&] {
            if (journal) journal->saved(opened.identity);
        };
        TerminalSession session(p, opened, file, journal ? &*journal : nullptr, rescue, savedMeanwhile);
        if (merges > 0) session.noteSaved(editing::SaveWhileEditing::mergedNote);
        const TerminalSession::Outcome outcome = session.run(at);
        at = outcome.section;
        if (outcome.merged) {
            if (journal) journal->discard();  // its keys are in the file: a new one starts from the merged text
            journal.reset();                  // before the text its header refers to changes
            goOnWithMerged(*outcome.merged, opened, o);
            p = editing::plan(o, opened, p.terminal);  // the window chosen at the start stays
            startJournal(journal, start, o, opened, utf8);
            continue;
        }
        const launch::EditorRun& run = outcome.run;
        stoppedBy = disk::SignalGuard::stopSignal();
        if (journal && !journal->trouble().empty()) cli::complain("no journal was kept: " + journal->trouble());
        if (!run.result) throw disk::HostFileError{p.file.string() + ": the editor gave no result"};
        const startup::ResultStatus status(run.result->status);
        if (status.quit()) {
            if (journal) journal->discard();
            if (stoppedBy == 0) leaveNow();
            return 0;
        }
        if (status.fileTooBigForTheBuffer() || status.tooBigForWindow())
            throw disk::HostFileError{p.file.string() + ": " + editing::tooLongALine(file, at, p.lineWidth())};
        if (!outcome.text) throw disk::HostFileError{p.file.string() + ": " + statusMessage(status)};
        return editing::keepFiledText(
            opened, [&file] { return file.asSaved(); }, file.wholeWith(at, *outcome.text), stoppedBy,
            journal ? &*journal : nullptr, rescue, disk::systemIo());
    }
}

}  // namespace

std::string statusMessage(startup::ResultStatus status) {
    if (status.noHandle()) return "the editor had no free file handle";
    if (status.denied()) return "access denied";
    if (status.tooBigForWindow()) return "too big for the editor's buffer in this window";
    if (status.cannotCreate()) return "cannot be created";
    if (status.windowInvalid()) return "the window is invalid (" + startup::windowsTaken() + ")";
    if (auto drive = status.invalidDriveLetter()) return "drive " + std::string(1, *drive) + ": is not valid";
    return "the editor ended with status " + std::to_string(status.word());
}

int editFile(const cli::EditOptions& o) {
    cli::checkEditOptions(o);  // the options checked before anything else happens
    disk::SignalGuard signals;
    int code = 1, stoppedBy = 0;
    try {
        code = edit(o, stoppedBy);
    } catch (const std::runtime_error& e) {  // a HostFileError among them
        cli::complain(e.what());
    } catch (const std::bad_alloc&) {
        cli::complain(
            o.file +
            ": not enough memory (ched needs about twice the file's size, and up to fifteen times to merge it "
            "with changes made outside); "
            "the file on disk is whole, and any keys typed are offered again next time");
    }
    if (stoppedBy == 0 && disk::SignalGuard::stopSignal() != 0) disk::SignalGuard::obeyStop();  // held while saving
    return code;
}

}  // namespace app
