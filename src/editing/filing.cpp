/*
 * Hands the filed text to one of three paths and returns 0 only when the text was saved over the
 * file. If the session was stopped by a signal and the text is unchanged, nothing is kept. If it
 * was stopped with changes, the text goes to a rescue. Otherwise the text is saved, with merging,
 * through saveOverFile, and the outcome is reported. Whatever the path, the journal is discarded
 * afterwards.
 */
#include "editing/filing.h"

#include "cli/say.h"
#include "editing/merging_save.h"

namespace editing {

namespace {

int saveAndReport(const disk::OpenedFile& opened, const SaveBase& base, const WholeText& text, int stoppedBy,
                  journal::JournalWriter* journal, disk::SessionRescue& rescue, disk::HostIo& io) {
    const std::string shown = opened.name.string();
    // The && means base() is only evaluated after a stop, so the base text is never built for an
    // ordinary save.
    if (stoppedBy != 0 && text.bytes.joined() == base().bytes) {
        cli::complain(shown + ": stopped by signal " + std::to_string(stoppedBy) +
                      "; the text was as the file holds it: nothing to keep");
        return 1;
    }
    if (stoppedBy != 0) {
        // The journal is marked before the rescue is written, so a kill during the write still
        // leaves the keys on offer.
        if (journal) journal->markSaving(text.bytes);
        const std::filesystem::path kept = rescue.keep(opened.name, text.bytes.joined(), io);
        cli::complain(shown + ": stopped by signal " + std::to_string(stoppedBy) + "; the text as it stood is in " +
                      kept.string());
        return 1;
    }
    const FileSave save = saveOverFile(opened, base, text, journal, rescue, io);
    // The note that the name now refers to another file is printed whether or not the save
    // succeeded.
    if (!save.nowRefersTo.empty()) cli::complain(save.movedNote(shown));
    if (save.merge) cli::complain(shown + ": saved, merged with changes made outside");
    if (save.outcome.saved) return 0;
    cli::complain(shown + ": not saved: " + save.outcome.reason + "; your text is in " + save.outcome.keptIn.string());
    return 1;
}

}  // namespace

int keepFiledText(const disk::OpenedFile& opened, const SaveBase& base, const WholeText& text, int stoppedBy,
                  journal::JournalWriter* journal, disk::SessionRescue& rescue, disk::HostIo& io) {
    const int code = saveAndReport(opened, base, text, stoppedBy, journal, rescue, io);
    if (journal) journal->discard();  // the text is in the file or in the place named
    return code;
}

}  // namespace editing
