/*
 * Stands between the key loop and the editor. hostKey either passes a key on, takes it (Ctrl-S,
 * the exit, the answer to a waiting question) or puts another key in its place (F4 becomes
 * Ctrl-Break or F9). beforeKey runs at each key wait: it stores the wait that save() goes on from
 * and works out again whether this section differs from the latest save. save() files the text
 * from that wait, writes the whole file through saveOverFile, and then either passes a merged text
 * to the merged callback or marks the section saved. asking_, shared by hostKey and answerKey,
 * lets only one question wait at a time.
 */
#include "editing/save_while_editing.h"

#include <algorithm>
#include <utility>

#include "console/key_words.h"
#include "disk/saving.h"
#include "editing/merging_save.h"
#include "editor/messages.h"

namespace editing {

namespace {

// The same text line for line, wherever its bytes came from.
bool sameText(const origins::Image& a, const origins::Image& b) {
    // The four-iterator std::equal is false when the images differ in length; the records' kind
    // and bytes are compared, but nothing else in them.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const origins::ImageRecord& x, const origins::ImageRecord& y) {
                          return x.kind == y.kind && x.bytes == y.bytes;
                      });
}

}  // namespace

std::optional<std::uint16_t> SaveWhileEditing::hostKey(std::uint16_t key, bool atLoop) {
    // While a question waits, any key answers it, the exit key included.
    if (asking_ != Question::none) return answerKey(key);
    if (key == console::keys::exitAsking) {
        if (!atLoop) return std::nullopt;
        // With nothing unsaved, the exit is handled as F4 at the loop.
        if (!sectionChanged_ && !othersChanged_) return hostKey(console::keys::f4, atLoop);
        asking_ = Question::save;
        parts_.terminal.say("Save the changes? (y/n, Esc goes on)");
        return std::nullopt;
    }
    if (key == console::keys::ctrl('s')) {
        if (atLoop)
            save();
        else
            parts_.terminal.beep();
        return std::nullopt;
    }
    // Outside the loop, and where the editor's own F4 question is the right one, F4 goes to the
    // editor unchanged.
    if (key != console::keys::f4 || !atLoop || (sectionChanged_ && editorAsks_)) return key;
    // The editor asks only where its text changed since the load; where it
    // changed since a save, or back to what it was before that save, or in
    // another section, the host asks as the editor would.
    if (sectionChanged_ || othersChanged_) {
        asking_ = Question::quit;
        parts_.terminal.say(editor::msg::areYouSure);
        return std::nullopt;
    }
    // Before any save, editorAsks_ is false here, so the editor's F4 quits without asking; after a
    // save its flag may still be set from the load, so Ctrl-Break quits instead.
    return savedImage_ ? console::keys::ctrlBreak : key;
}

// The answer to the question, taken as the editor takes its own by the key's
// scan code: y quits at F4's; at the exit's, y saves and ends, n quits.
std::optional<std::uint16_t> SaveWhileEditing::answerKey(std::uint16_t key) {
    // The question is cleared first, so any key ends it, and only the first key after it counts as
    // the answer.
    const Question asked = std::exchange(asking_, Question::none);
    parts_.terminal.say("");
    const auto answered = [key](char letter) {
        return console::keys::scanOf(key) == console::keys::scanOf(console::keys::alt(letter));
    };
    // y at the quit question quits; y at the save question hands F9 to the editor, which saves and
    // ends.
    if (answered('y')) return asked == Question::quit ? console::keys::ctrlBreak : console::keys::f9;
    // Any other key drops the question, and the editing goes on.
    if (answered('n') && asked == Question::save) return console::keys::ctrlBreak;
    return std::nullopt;
}

void SaveWhileEditing::beforeKey(const editor::Session& s, editor::Cursor cursor) {
    waiting_.emplace(EditSession::KeyWait{s, cursor});
    editorAsks_ = s.modifiedFlag != 0;
    // Before any save, changed means the editor's modified flag; after one, the shadow's latest
    // image is compared with the image at that save.
    sectionChanged_ = savedImage_ ? !sameText(parts_.edit.shadow().lastImage(), *savedImage_) : editorAsks_;
    parts_.status.changed = sectionChanged_ || othersChanged_;
    // Only this class's own notes are cleared; any other note stays.
    if (parts_.status.changed && (parts_.status.saved == savedNote || parts_.status.saved == mergedNote))
        parts_.status.saved.clear();
}

void SaveWhileEditing::save() {
    // Null when the run from waiting_ did not file the text.
    const std::optional<origins::SavedText> own =
        parts_.edit.savedByF9Now(parts_.history, parts_.file.original(parts_.section), waiting_);
    const std::string name = parts_.opened.name.filename().string();
    if (!own) {
        parts_.terminal.beep();
        parts_.terminal.say("Not saved: the editor did not file the text");
        return;
    }
    // asSaved gives what the file held at the latest save, for merging with outside changes;
    // wholeWith joins this section's filed text with the other sections.
    const FileSave save = saveOverFile(
        parts_.opened, [this] { return parts_.file.asSaved(); }, parts_.file.wholeWith(parts_.section, *own),
        parts_.edit.journal, parts_.rescue, disk::systemIo());
    const std::string moved = save.nowRefersTo.empty() ? "" : save.movedNote(name) + ": ";
    // On failure the change flags and savedImage_ stay as they are, so the text still counts as
    // unsaved.
    if (!save.outcome.saved) {
        parts_.terminal.beep();
        parts_.status.saved = "not saved: text in " + save.outcome.keptIn.filename().string();
        parts_.terminal.say(moved + "Not saved: " + save.outcome.reason + "; text in " +
                            save.outcome.keptIn.filename().string());
        return;
    }
    if (!save.nowRefersTo.empty()) parts_.opened.target = parts_.opened.readFrom = save.nowRefersTo;
    // The identity is refreshed so that the next save is compared with the file as now written.
    parts_.opened.identity = disk::identityOf(parts_.opened.target);
    if (save.merge) {
        const std::size_t line = parts_.status.editor ? static_cast<std::size_t>(parts_.status.editor->fileLine) : 1;
        // A fileLine of 12 maps through mergedLineOf(11), plus one; a line of 0 is taken as 1.
        if (parts_.merged)
            parts_.merged(*save.merge->merged, save.merge->mergedLineOf(std::max<std::size_t>(line, 1) - 1) + 1);
        return;
    }
    // markSaved copies every section's current text into its at-save text, and not only this
    // section's.
    parts_.file.markSaved(parts_.section, *own);
    savedImage_ = parts_.edit.shadow().lastImage();
    sectionChanged_ = othersChanged_ = false;
    parts_.status.changed = false;
    parts_.status.saved = savedNote;
    parts_.terminal.say(moved + "Saved " + name);
    if (parts_.saved) parts_.saved();
}

}  // namespace editing
