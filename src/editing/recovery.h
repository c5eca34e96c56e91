#pragma once
// What `ched FILE` does with a journal an earlier session left: asks, in plain
// words, whether to recover its keys or discard them; a journal that cannot be
// read is reported and kept aside.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/edit_options.h"
#include "disk/opened_file.h"
#include "editing/sections.h"
#include "journal/journal_format.h"
#include "launch/undo_history.h"

namespace editing {

// The options that shape a session, and whether the user types UTF-8, in the journal's words.
std::string sessionSettings(const cli::EditOptions& options, bool utf8Locale);

// The session a journal's events leave. F9 at the key loop always ends the
// editor, so a journal that ends with it is a session that died saving: its
// text comes back unsaved, the editor waiting for F9 again.
launch::UndoHistory recoveredHistory(std::vector<journal::JournalEvent> events);

// The sessions a journal's events leave, section by section: the events after
// a section event are the section's it names, those before the first the
// first section's.
struct RecoveredSections {
    std::map<SectionIndex, launch::UndoHistory> histories;
    SectionIndex section;  // the section the user was in
    // The codes given to characters the PC's set lacks, in order: the text's
    // character map takes them before any key is given again.
    std::vector<std::pair<std::uint8_t, char32_t>> codes;
};
RecoveredSections recoveredSections(const std::vector<journal::JournalEvent>& events);

// How many keys the user pressed, as the events tell: each read at the key
// loop or in a question on its own, a paste's first and each undo or redo;
// not the keys the host gave for them (the start's, a paste's others, those a
// key stood for).
std::size_t usersKeys(const std::vector<journal::JournalEvent>& events);

// How an edit begins: afresh, or where the journal at journalPath left off.
struct EditStart {
    std::filesystem::path journalPath;  // empty: no journal can be kept
    bool recovering = false;
    bool leave = false;             // the user chose to leave ched and the journal as they are
    RecoveredSections recovered;    // the recovered session's keys
    journal::JournalHeader header;  // the journal's, when recovering
    std::string notice;             // why no journal can be kept, to say on the screen too
};

// What an earlier session left for the file.
struct LeftJournal {
    std::filesystem::path path;                         // where this session keeps its journal; empty: none can be kept
    std::optional<journal::JournalContents> offered{};  // keys never saved, to offer for recovery
    bool cut = false;                                   // the journal was cut short: keys after the cut are lost
    std::string notice{};                               // why no journal can be kept, when that is so
};

// Looks for the file's journal, under the name given and under the file it
// is. One that is damaged is reported and kept aside; one that another ched
// writes, or of another file, is left alone; one whose keys are saved (its
// marked text is in the file or a rescue), or without keys, goes.
LeftJournal lookForJournal(const disk::OpenedFile& opened);

// Looks for the file's journal and, when one is offered, asks about it on the terminal.
EditStart beginEdit(const disk::OpenedFile& opened);

// A recovered session runs with the journal's options on its copy of the
// file, so that a file changed since is never saved over. Throws
// std::invalid_argument, as the command line does, for an option the journal
// holds that ched does not take, and then changes nothing.
void takeUpJournal(const journal::JournalHeader& header, cli::EditOptions& options, disk::OpenedFile& opened,
                   bool& utf8Locale);

// Moves a journal that will not do out of the way; returns where it went.
std::filesystem::path keepAside(const std::filesystem::path& journal);

// Why a journal whose keys do not fit the file's text cannot be taken up; it is kept aside.
disk::HostFileError journalMisfit(const std::filesystem::path& file, const std::filesystem::path& journal);

}  // namespace editing
