#pragma once
// Saving the edited text over the real file without ever losing it: when the
// file may not or cannot be replaced, the text is kept in a rescue file instead.
#include <filesystem>
#include <string>

#include "disk/host_io.h"
#include "disk/opened_file.h"

namespace disk {

struct SaveOutcome {
    bool saved = false;            // the text is in the file
    std::filesystem::path keptIn;  // otherwise, where it was kept
    std::string reason;            // and why it was not saved
};

// Saves over the file when it may: not read-only, not changed by another
// program nor given another owner or mode since it was read (one deleted
// meanwhile is written anew). The new text is written and synced beside the
// file and renamed over it; when a rename would lose the file's other links,
// its owner or its extended attributes, the text is written into the file
// itself instead, once a complete copy is on the disk and the file's room for
// it is secured; a write failing half-way puts the old bytes back. Any failure
// keeps the text as rescueText does.
SaveOutcome saveText(const OpenedFile& file, const std::string& text, HostIo& io);

// The user's state directory for ched: $XDG_STATE_HOME/ched or
// ~/.local/state/ched; empty when neither can be told.
std::filesystem::path stateDirectory();

// Keeps the text beside the name in the first free one of NAME.save,
// NAME.save.1, ... (never over an earlier rescue), or where that cannot be
// written or named in the user's state directory ($XDG_STATE_HOME/ched or
// ~/.local/state/ched), or in the temporary directory. Throws a HostFileError
// when nowhere will do.
std::filesystem::path rescueText(const std::filesystem::path& name, const std::string& text, HostIo& io);

}  // namespace disk
