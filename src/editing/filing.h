#pragma once
// What `ched FILE` does with the text the editor filed.
#include <string>

#include "disk/host_io.h"
#include "disk/opened_file.h"
#include "disk/saving.h"
#include "editing/merging_save.h"
#include "journal/journal_writer.h"
#include "origins/kept_lines.h"

namespace editing {

// Saves the text over the file, merged with the changes another program made
// to it since base (the text as read or as last saved), or keeps it in a
// rescue when it may not or cannot go there (or when stoppedBy names a stop
// signal), and says on standard error where and why; returns the exit code.
// The journal, when there is one, is marked with the text before a byte of it
// is written and goes once the text is kept: a session killed between any two
// steps leaves either a journal whose keys are offered again, or the text in place.
int keepFiledText(const disk::OpenedFile& opened, const SaveBase& base, const WholeText& text, int stoppedBy,
                  journal::JournalWriter* journal, disk::SessionRescue& rescue, disk::HostIo& io);

}  // namespace editing
