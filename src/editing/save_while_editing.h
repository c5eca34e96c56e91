#pragma once
// Ctrl-S: the text filed as F9 would file it and saved through the same safe
// save (merged with changes made outside, as F9 merges), while the editor
// goes on where it was. The editor is deterministic, so a second run in a
// machine of its own, going on from the key wait the session stands at (as an
// undo goes on from a checkpoint) and given F9, files exactly what F9 would
// file now; the live run is never touched, and its cursor, modes, block and
// undo history stay as they are. In a file edited by
// sections, the text saved is every section's, this one's as F9 would file it.
#include <functional>
#include <optional>
#include <string>

#include "disk/opened_file.h"
#include "disk/saving.h"
#include "editing/edit_session.h"
#include "editing/sectioned_file.h"
#include "key_loop/key_loop.h"
#include "launch/undo_history.h"
#include "terminal/terminal.h"

namespace editing {

class SaveWhileEditing : public key_loop::SessionObserver {
public:
    struct Parts {
        const EditSession& edit;
        const launch::UndoHistory& history;
        disk::OpenedFile& opened;  // its identity follows each save
        SectionedFile& file;
        SectionIndex section;  // the one the editor holds
        terminal::HostStatus& status;
        terminal::Terminal& terminal;
        disk::SessionRescue& rescue;  // where the text goes when the file may not take it
        std::function<void()> saved;  // told after the text went into the file
        // Told, instead, after the text went into the file merged with changes
        // made outside: the merged text, and the line (1-based) of it the cursor's line is.
        std::function<void(std::string, std::size_t)> merged;
    };
    // The title's note after a save, and after one merged with changes made outside.
    static constexpr char savedNote[] = "saved", mergedNote[] = "saved, merged with changes made outside";

    explicit SaveWhileEditing(Parts parts)
        : parts_(std::move(parts)), othersChanged_(parts_.file.othersChanged(parts_.section)) {}

    // Takes Ctrl-S at the key loop (refused in a question, a prompt or help),
    // and turns F4 into a quit without its question while the text is as
    // saved; while only other sections changed, F4 asks as the editor would.
    // The host's exit ends as F4 where the text is as saved, else asks whether
    // to save (y saves and ends as F9, n quits). Returns nothing when the host
    // took the key, else the key for the editor.
    std::optional<std::uint16_t> hostKey(std::uint16_t key, bool atLoop);
    // Once saved, the text counts as changed only where it differs from what
    // was saved. The wait is kept: a save goes on from it.
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override;

private:
    void save();
    std::optional<std::uint16_t> answerKey(std::uint16_t key);

    Parts parts_;
    std::optional<origins::Image> savedImage_;  // the live image at the latest save
    bool othersChanged_;                        // other sections hold text not saved
    bool sectionChanged_ = false;               // this section's text differs from the latest save
    bool editorAsks_ = false;                   // the editor's own F4 asks: its text changed since the load
    enum class Question { none, quit, save };
    Question asking_ = Question::none;             // the question that waits for its answer
    std::optional<EditSession::KeyWait> waiting_;  // the editor's latest key wait
};

}  // namespace editing
