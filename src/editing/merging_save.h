#pragma once
// Saving the user's text over a file another program may have changed
// meanwhile (a rebase, a formatter, a second editor): the two are merged line
// by line, the file as read or as last saved being what both were made from,
// and the merge is saved; where the changes of the two sides meet, the file
// stays as the other program left it and the user's text goes to the rescue.
#include <functional>
#include <optional>

#include "disk/host_io.h"
#include "disk/opened_file.h"
#include "disk/saving.h"
#include "editing/whole_text.h"
#include "journal/journal_writer.h"
#include "merging/line_merge.h"
#include "origins/kept_lines.h"

namespace editing {

struct FileSave {
    disk::SaveOutcome outcome;
    std::optional<merging::LineMerge> merge;  // when the text saved is the user's merged with changes made outside
};

// The text as read or as last saved, made only when the file changed outside.
using SaveBase = std::function<origins::SavedText()>;

// Saves ours over the file (the safe save of disk::saveText), merged first
// where the file's bytes changed since base; an outside rewrite that left the
// bytes as they were is no change. The journal, when there is one, is marked
// with the text about to be written (or kept) before a byte of it is.
FileSave saveOverFile(const disk::OpenedFile& opened, const SaveBase& base, const WholeText& ours,
                      journal::JournalWriter* journal, disk::SessionRescue& rescue, disk::HostIo& io);

}  // namespace editing
