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
    // The file the name refers to now, when another than the one read (a link
    // re-pointed, a link replaced by a file or a file by a link): saved to or
    // merged with through the name, never the file read.
    std::filesystem::path nowRefersTo{};

    // What the user is told of it: "f.txt now refers to /d/other.txt, not the file read"; empty when not so.
    std::string movedNote(const std::string& name) const {
        return nowRefersTo.empty() ? "" : name + " now refers to " + nowRefersTo.string() + ", not the file read";
    }
};

// The text as read or as last saved, made only when the file changed outside.
using SaveBase = std::function<origins::SavedText()>;

// Saves ours over the file the name refers to (the safe save of
// disk::saveText), merged first where that file's bytes are not base's: it
// changed since base, or the name now refers to another file; an outside
// rewrite that left the bytes as they were is no change. The journal, when there is one, is marked
// with the text about to be written (or kept) before a byte of it is.
FileSave saveOverFile(const disk::OpenedFile& opened, const SaveBase& base, const WholeText& ours,
                      journal::JournalWriter* journal, disk::SessionRescue& rescue, disk::HostIo& io);

}  // namespace editing
