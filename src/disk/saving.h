#pragma once
// Saving the edited text over the real file without ever losing it: when the
// file may not or cannot be replaced, the text is kept in a rescue file instead.
#include <cstddef>
#include <filesystem>
#include <string>

#include "disk/host_io.h"
#include "disk/opened_file.h"
#include "disk/text_parts.h"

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
// `expected` is the file as the caller last knew it: as read, unless it has
// learnt of a change since.
class SessionRescue;
SaveOutcome saveText(const OpenedFile& file, const TextParts& text, HostIo& io, SessionRescue& rescue,
                     const FileIdentity& expected);
inline SaveOutcome saveText(const OpenedFile& file, const std::string& text, HostIo& io, SessionRescue& rescue) {
    return saveText(file, {{text}}, io, rescue, file.identity);
}

// The user's state directory for ched: $XDG_STATE_HOME/ched or
// ~/.local/state/ched; empty when neither can be told.
std::filesystem::path stateDirectory();

// Keeps the text beside the name in the first free one of NAME.save,
// NAME.save.1, ... (never over an earlier rescue), or where that cannot be
// written or named in the user's state directory ($XDG_STATE_HOME/ched or
// ~/.local/state/ched), or in the temporary directory. Throws a HostFileError
// when nowhere will do.
std::filesystem::path rescueText(const std::filesystem::path& name, const std::string& text, HostIo& io);

// Where one session keeps its text whenever the file may not take it: a new
// rescue the first time, as rescueText makes one; then, while that rescue
// still holds what the session put there, the same rescue brought up to date
// (the text written beside it and renamed over it), and nothing written when
// it holds the text already. A session leaves one rescue however often it saves.
class SessionRescue {
public:
    std::filesystem::path keep(const std::filesystem::path& name, const std::string& text, HostIo& io);

private:
    bool updated(const std::string& text, HostIo& io) const;

    std::filesystem::path path_;               // none yet
    std::size_t keptSize_ = 0, keptHash_ = 0;  // of what the session put there last
};

// A save on its own, which keeps the text in a new rescue where it must.
inline SaveOutcome saveText(const OpenedFile& file, const std::string& text, HostIo& io) {
    SessionRescue once;
    return saveText(file, text, io, once);
}

}  // namespace disk
