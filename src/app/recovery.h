#pragma once
// What `ched FILE` does with a journal an earlier session left: asks, in plain
// words, whether to recover its keys or discard them; a journal that cannot be
// read is reported and kept aside.
#include <filesystem>
#include <string>
#include <vector>

#include "app/edit_command.h"
#include "disk/opened_file.h"
#include "journal/journal_format.h"
#include "launch/undo_history.h"

namespace app {

// The options that shape a session, and whether the user types UTF-8, in the journal's words.
std::string sessionSettings(const EditOptions& options, bool utf8Locale);

// The session a journal's events leave. F9 at the key loop always ends the
// editor, so a journal that ends with it is a session that died saving: its
// text comes back unsaved, the editor waiting for F9 again.
launch::UndoHistory recoveredHistory(std::vector<journal::JournalEvent> events);

// How an edit begins: afresh, or where the journal at journalPath left off.
struct SessionStart {
    std::filesystem::path journalPath;  // empty: no journal can be kept
    bool recovering = false;
    bool leave = false;        // the user chose to leave ched and the journal as they are
    launch::UndoHistory history;    // the recovered session's keys
    journal::JournalHeader header;  // the journal's, when recovering
};

// Looks for the file's journal and, when there is one, asks about it on the terminal.
SessionStart startSession(const disk::OpenedFile& opened);

// A recovered session runs with the journal's options on its copy of the
// file, so that a file changed since is never saved over.
void takeUpJournal(const journal::JournalHeader& header, EditOptions& options, disk::OpenedFile& opened,
                   bool& utf8Locale);

// Moves a journal that will not do out of the way; returns where it went.
std::filesystem::path keepAside(const std::filesystem::path& journal);

}  // namespace app
