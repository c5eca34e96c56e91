#pragma once
// One edit of a text, as `ched FILE` runs it in the terminal and as the tests
// and the session fuzz target run it headless: the editor with undo, in a
// fresh machine at every run whose drive C holds the staged text alone; the
// origin shadow following every byte, with checkpoints for undo; the journal,
// when there is one, taking every key; and after F9 the bytes to save.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/shadow_at_key_waits.h"
#include "journal/journal_writer.h"
#include "launch/checkpoints.h"
#include "launch/session_keys.h"
#include "origins/kept_lines.h"
#include "origins/origin_shadow.h"
#include "pc/pc.h"
#include "staging/text_form.h"

namespace editing {

class EditSession {
public:
    // name: the text's name on drive C; a new file (exists false) is not there.
    EditSession(const staging::StagedText& staged, const std::string& name, bool exists, std::vector<std::uint8_t> tail,
                bool mono = false);

    // Told of each fresh machine before the editor starts in it (the host
    // paints around the window).
    std::function<void(pc::Pc&)> prepare;
    // Told of each machine the session's own editor runs in (the terminal shows it).
    std::function<void(pc::Pc&)> show;
    journal::JournalWriter* journal = nullptr;

    // The machine the editor runs or last ran in.
    pc::Pc& machine() { return *machine_; }
    const origins::OriginShadow& shadow() const { return shadow_; }
    // A row word wrap opens ends the line before it (OriginShadow::endLinesAtWraps).
    void endLinesAtWraps() {
        wrapsEndLines_ = true;
        shadow_.endLinesAtWraps();
    }

    // Runs the editor until it ends: the history's keys first, then live's.
    // At every live key wait `before` sees the session, then the shadow, then
    // `after`. A run goes on from the latest of the checkpoints its keys lead
    // to: the session's own, or those given.
    launch::EditorRun run(launch::UndoHistory& history, pc::KeySource& live, launch::HostHooks hooks = {},
                          key_loop::SessionObserver* before = nullptr, key_loop::SessionObserver* after = nullptr,
                          launch::Checkpoints* from = nullptr);
    // True when the editor takes the history's keys as the session they came from did.
    bool fits(launch::UndoHistory& history);

    // Where a session stands: the session and cursor at one of its key waits.
    struct KeyWait {
        const editor::Session& session;
        editor::Cursor cursor;
    };
    // The bytes F9 would save now: a run of the editor of its own, in machines
    // of its own, given the history's keys and then F9, its filed text rebuilt
    // on the file's bytes; nothing when the editor did not file. Given the key
    // wait this session's run stands at, the other run goes on from there, as
    // an undo goes on from a checkpoint, instead of typing every key again.
    // This session's machine is never touched.
    std::optional<origins::SavedText> savedByF9Now(const launch::UndoHistory& history, std::string_view fileBytes,
                                                   std::optional<KeyWait> at = std::nullopt) const;

    // The image a session of this text shows at its first key wait, in the
    // window the tail gives (the staged text must outlive it).
    static origins::Image loadedImage(const staging::StagedText& staged, std::vector<std::uint8_t> tail);

    // The text F9 filed, without its ^Z padding.
    static std::string filedText(const launch::EditorRun& run);
    // What that text saves as: the file rebuilt around the edits, or the text in the file's form.
    origins::SavedText savedText(std::string_view fileBytes, const std::string& filed) const;
    // Lines first .. first + count - 1 (from 1) of what the text as it stands saves as, without their line ends.
    std::vector<std::string> savedLines(std::string_view fileBytes, std::size_t first, std::size_t count) const;

private:
    EditSession(const staging::StagedText& staged, std::optional<std::string> driveFile, std::vector<std::uint8_t> tail,
                bool mono);
    pc::Pc& freshMachine();

    const staging::StagedText& staged_;
    std::optional<std::string> driveFile_;  // the name the file has on the editor's drive, when it exists
    std::vector<std::uint8_t> tail_;
    bool mono_;
    bool wrapsEndLines_ = false;
    origins::OriginShadow shadow_;
    ShadowAtKeyWaits shadowAtKeyWaits_{shadow_};
    std::unique_ptr<pc::Pc> machine_;
};

}  // namespace editing
