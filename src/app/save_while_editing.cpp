/*
 * Saves the text on Ctrl-S while the editor keeps running, and keeps the host's changed flag
 * honest after such a save. hostKey takes Ctrl-S and an F4 when nothing changed, save files the
 * bytes and records the live image as saved, and beforeKey compares each later image with that
 * saved one. Until the first save, beforeKey leaves the changed flag alone.
 */
#include "app/save_while_editing.h"

#include <algorithm>

#include "console/key_words.h"
#include "disk/saving.h"

namespace app {

namespace {

constexpr char savedNote[] = "saved";

// The same text line for line, wherever its bytes came from.
bool sameText(const origins::Image& a, const origins::Image& b) {
    // Compares records by kind and bytes only, and lengths must match, so the same lines from a
    // different source still count as the same text.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const origins::ImageRecord& x, const origins::ImageRecord& y) {
        return x.kind == y.kind && x.bytes == y.bytes;
    });
}

}  // namespace

std::optional<std::uint16_t> SaveWhileEditing::hostKey(std::uint16_t key, bool atLoop) {
    // Outside the key loop Ctrl-S only beeps; either way the editor never sees it.
    if (key == console::keys::ctrl('s')) {
        if (atLoop) save();
        else parts_.terminal.beep();
        return std::nullopt;
    }
    // F4 becomes Ctrl-Break only after a save with no change since, so the editor quits without
    // asking about unsaved text.
    if (key == console::keys::f4 && atLoop && savedImage_ && !parts_.status.changed) return console::keys::ctrlBreak;
    return key;
}

void SaveWhileEditing::beforeKey(const editor::Session& s, editor::Cursor) {
    if (savedImage_) parts_.status.changed = s.modifiedFlag != 0 && !sameText(parts_.edit.shadow().lastImage(), *savedImage_);
    // The "saved" note goes at the first change after a save; a "not saved" note is kept.
    if (parts_.status.changed && parts_.status.saved == savedNote) parts_.status.saved.clear();
}

void SaveWhileEditing::save() {
    const std::optional<std::string> bytes = parts_.edit.savedByF9Now(parts_.history, parts_.opened.bytes);
    const std::string name = parts_.opened.name.filename().string();
    if (!bytes) {
        parts_.terminal.beep();
        parts_.terminal.say("Not saved: the editor did not file the text");
        return;
    }
    // The journal is marked before the file is written, so a crash mid-save leaves a journal that
    // shows the save was under way.
    if (parts_.edit.journal) parts_.edit.journal->markSaving(*bytes);  // as F9 does, before anything is written
    const disk::SaveOutcome outcome = disk::saveText(parts_.opened, *bytes, disk::systemIo());
    if (!outcome.saved) {
        parts_.terminal.beep();
        parts_.status.saved = "not saved: text in " + outcome.keptIn.filename().string();
        parts_.terminal.say("Not saved (" + outcome.reason + "); the text is in " + outcome.keptIn.string());
        return;
    }
    // The new identity is taken from the file just written, so the next save sees no outside
    // change.
    parts_.opened.identity = disk::identityOf(parts_.opened.target);
    savedImage_ = parts_.edit.shadow().lastImage();
    parts_.status.changed = false;
    parts_.status.saved = savedNote;
    parts_.terminal.say("Saved " + name);
    if (parts_.saved) parts_.saved();
}

}  // namespace app
