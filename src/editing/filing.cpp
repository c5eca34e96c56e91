#include "editing/filing.h"

#include "cli/say.h"
#include "disk/saving.h"

namespace editing {

namespace {

int saveAndReport(const disk::OpenedFile& opened, const std::string& text, int stoppedBy, disk::SessionRescue& rescue,
                  disk::HostIo& io) {
    const std::string shown = opened.name.string();
    if (stoppedBy != 0) {
        const std::filesystem::path kept = rescue.keep(opened.name, text, io);
        cli::complain(shown + ": stopped by signal " + std::to_string(stoppedBy) + "; the text as it stood is in " +
                      kept.string());
        return 1;
    }
    const disk::SaveOutcome outcome = disk::saveText(opened, text, io, rescue);
    if (outcome.saved) return 0;
    cli::complain(shown + ": not saved: " + outcome.reason + "; your text is in " + outcome.keptIn.string());
    return 1;
}

}  // namespace

int keepFiledText(const disk::OpenedFile& opened, const std::string& text, int stoppedBy,
                  journal::JournalWriter* journal, disk::SessionRescue& rescue, disk::HostIo& io) {
    if (journal) journal->markSaving(text);
    const int code = saveAndReport(opened, text, stoppedBy, rescue, io);
    if (journal) journal->discard();  // the text is in the file or in the place named
    return code;
}

}  // namespace editing
