#include "app/save_while_editing.h"

#include <algorithm>

#include "disk/saving.h"
#include "launch/key_script.h"
#include "launch/session_keys.h"
#include "origins/rebuild.h"

namespace app {

namespace {

constexpr std::uint16_t ctrlS = 0x1F13, fileKey = 0x4300, quitKey = 0x3E00, ctrlBreak = 0x0000;
constexpr char savedNote[] = "saved";

// The same text line for line, wherever its bytes came from.
bool sameText(const origins::Image& a, const origins::Image& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const origins::ImageRecord& x, const origins::ImageRecord& y) {
        return x.kind == y.kind && x.bytes == y.bytes;
    });
}

}  // namespace

std::optional<std::string> savedByF9Now(const std::vector<std::uint8_t>& tail, const launch::UndoHistory& history,
                                        const MachineFor& machineFor, const origins::StagedText& staged,
                                        const std::string& fileBytes) {
    origins::OriginShadow shadow(staged);
    std::unique_ptr<pc::Pc> machine;
    launch::UndoHistory keys = history;
    launch::ScriptedKeys f9({fileKey});
    const launch::EditorRun run = launch::runUndoable(
        [&]() -> pc::Pc& {
            machine = machineFor(shadow);
            return *machine;
        },
        tail, keys, f9, {}, &shadow);
    if (!run.result || run.result->status % 100 != 1) return std::nullopt;
    std::string text(run.text.begin(), run.text.end());
    while (!text.empty() && text.back() == '\x1A') text.pop_back();  // the padding
    return origins::savedBytes(fileBytes, staged, shadow, text);
}

std::optional<std::uint16_t> SaveWhileEditing::hostKey(std::uint16_t key, bool atLoop) {
    if (key == ctrlS) {
        if (atLoop) save();
        else parts_.terminal.beep();
        return std::nullopt;
    }
    if (key == quitKey && atLoop && savedImage_ && !parts_.status.changed) return ctrlBreak;
    return key;
}

void SaveWhileEditing::beforeKey(const editor::Session& s, editor::Cursor) {
    if (savedImage_) parts_.status.changed = s.modifiedFlag != 0 && !sameText(parts_.shadow.lastImage(), *savedImage_);
    if (parts_.status.changed && parts_.status.saved == savedNote) parts_.status.saved.clear();
}

void SaveWhileEditing::save() {
    const std::optional<std::string> bytes =
        savedByF9Now(parts_.tail, parts_.history, parts_.machineFor, parts_.staged, parts_.opened.bytes);
    const std::string name = parts_.opened.name.filename().string();
    if (!bytes) {
        parts_.terminal.beep();
        parts_.terminal.say("Not saved: the editor did not file the text");
        return;
    }
    if (parts_.steps.saving) parts_.steps.saving(*bytes);
    const disk::SaveOutcome outcome = disk::saveText(parts_.opened, *bytes, disk::systemIo());
    if (!outcome.saved) {
        parts_.terminal.beep();
        parts_.status.saved = "not saved: text in " + outcome.keptIn.filename().string();
        parts_.terminal.say("Not saved (" + outcome.reason + "); the text is in " + outcome.keptIn.string());
        return;
    }
    parts_.opened.identity = disk::identityOf(parts_.opened.target);
    savedImage_ = parts_.shadow.lastImage();
    parts_.status.changed = false;
    parts_.status.saved = savedNote;
    parts_.terminal.say("Saved " + name);
    if (parts_.steps.saved) parts_.steps.saved();
}

}  // namespace app
