#pragma once
// Ctrl-S: the text filed as F9 would file it and saved through the same safe
// save, while the editor goes on where it was. The editor is deterministic, so
// a second run in a machine of its own, given the session's keys and then F9,
// files exactly what F9 would file now; the live run is never touched, and its
// cursor, modes, block and undo history stay as they are.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/opened_file.h"
#include "launch/undo_history.h"
#include "origins/origin_shadow.h"
#include "origins/text_form.h"
#include "pc/pc.h"
#include "session/session.h"
#include "terminal/terminal.h"

namespace app {

// A machine as the live run starts in, its data watched by the shadow given.
using MachineFor = std::function<std::unique_ptr<pc::Pc>(origins::OriginShadow&)>;

// What the session is told of a save while editing: the text about to go into
// the file (so that the journal is marked first), then that it went in.
struct SaveSteps {
    std::function<void(const std::string& text)> saving;
    std::function<void()> saved;
};

// The bytes F9 would save now: a run of the editor of its own given the
// history's keys and then F9, its filed text rebuilt on the file's bytes;
// nothing when the editor did not file.
std::optional<std::string> savedByF9Now(const std::vector<std::uint8_t>& tail, const launch::UndoHistory& history,
                                        const MachineFor& machineFor, const origins::StagedText& staged,
                                        const std::string& fileBytes);

class SaveWhileEditing : public session::SessionObserver {
public:
    struct Parts {
        const std::vector<std::uint8_t>& tail;
        const launch::UndoHistory& history;
        MachineFor machineFor;
        const origins::StagedText& staged;
        disk::OpenedFile& opened;          // its identity follows each save
        const origins::OriginShadow& shadow;  // the live run's
        terminal::HostStatus& status;
        terminal::Terminal& terminal;
        SaveSteps steps;
    };
    explicit SaveWhileEditing(Parts parts) : parts_(std::move(parts)) {}

    // Takes Ctrl-S at the key loop (refused in a question, a prompt or help),
    // and turns F4 into a quit without its question while the text is as
    // saved: nothing when the host took the key, else the key for the editor.
    std::optional<std::uint16_t> hostKey(std::uint16_t key, bool atLoop);
    // Once saved, the text counts as changed only where it differs from what was saved.
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override;

private:
    void save();

    Parts parts_;
    std::optional<origins::Image> savedImage_;  // the live image at the latest save
};

}  // namespace app
