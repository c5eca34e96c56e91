/*
 * Runs one edit of a staged text. Every run and replay gets a fresh machine from freshMachine,
 * whose drive C maps the staged bytes without copying them, and all of those machines report to
 * one origin shadow. run connects the journal, the shadow's paste tracking and the key-wait
 * observers, then hands control to launch::runUndoable, with freshMachine as the source of
 * machines. savedByF9Now answers "what would F9 save" by running a twin session on the same
 * history, optionally continuing from a checkpoint of this session. filedText, savedText and
 * savedLines turn filed bytes into the text to save, through origins.
 */
#include "editing/edit_session.h"

#include "console/key_words.h"
#include "launch/key_script.h"
#include "origins/rebuild.h"
#include "pc/text_bytes.h"
#include "startup/result_status.h"

namespace editing {

// When the file does not exist, no name is passed on, so drive C is left empty.
EditSession::EditSession(const staging::StagedText& staged, const std::string& name, bool exists,
                         std::vector<std::uint8_t> tail, bool mono)
    : EditSession(staged, exists ? std::optional(name) : std::nullopt, std::move(tail), mono) {}

// A machine is built here as well, so machine() has one to return before the first run; each
// freshMachine call replaces it.
EditSession::EditSession(const staging::StagedText& staged, std::optional<std::string> driveFile,
                         std::vector<std::uint8_t> tail, bool mono)
    : staged_(staged),
      driveFile_(std::move(driveFile)),
      tail_(std::move(tail)),
      mono_(mono),
      shadow_(staged),
      machine_(std::make_unique<pc::Pc>(mono)) {}

// The drive's file is the staged text itself, never copied: it outlives
// every machine of the session, and the drive never changes a file's bytes.
pc::Pc& EditSession::freshMachine() {
    machine_.reset();  // one machine at a time
    machine_ = std::make_unique<pc::Pc>(mono_);
    // Every fresh machine reports to the same shadow, which lives as long as the session.
    machine_->dataWatch = &shadow_;
    pc::MemoryDirectory drive;
    if (driveFile_) {
        // This pointer shares ownership with nothing, so nothing is freed when the drive lets it
        // go; the staged text must outlive every machine.
        const std::shared_ptr<const std::string> text(std::shared_ptr<void>(), &staged_.bytes);  // owning nothing
        drive.emplace(*driveFile_, text);
    }
    machine_->dos.mapDrive('C', std::move(drive));
    // prepare is always called before show, so the host's painting is in place before the terminal
    // shows the machine.
    if (prepare) prepare(*machine_);
    if (show) show(*machine_);
    return *machine_;
}

namespace {

// Tells the journal when the text first differs from the file, at the key
// wait after the key that changed it; until then, that the session waits.
class JournalStart : public key_loop::SessionObserver {
public:
    explicit JournalStart(journal::JournalWriter& journal) : journal_(journal) {}
    // This is called at every key wait, so once the text differs from the file, each later wait
    // reports textChanged again.
    void beforeKey(const editor::Session& s, editor::Cursor) override {
        if (s.modifiedFlag != 0)
            journal_.textChanged();
        else
            journal_.prepare();
    }

private:
    journal::JournalWriter& journal_;
};

}  // namespace

launch::EditorRun EditSession::run(launch::UndoHistory& history, pc::KeySource& live, launch::HostHooks hostHooks,
                                   key_loop::SessionObserver* before, key_loop::SessionObserver* after,
                                   launch::Checkpoints* from) {
    launch::FollowHooks follow;
    std::optional<JournalStart> journalStart;
    if (journal) {
        // Before each key is recorded, any codes given through the staged characters are drained.
        // Each is split into two words: code << 8 | c >> 16, then c & 0xFFFF. For example, code 1
        // and c 0x12345 give 0x0101 and 0x2345, so only code's low 8 bits and c's low 24 bits are
        // recorded.
        follow.recorded = [this](launch::KeyEvent event, std::uint16_t key) {
            for (const auto& [code, c] : staged_.characters->takeGiven()) {
                journal->record(launch::KeyEvent::codeGiven, static_cast<std::uint16_t>(code << 8 | c >> 16));
                journal->record(launch::KeyEvent::codeGivenLow, static_cast<std::uint16_t>(c & 0xFFFF));
            }
            journal->record(event, key);
        };
        journalStart.emplace(*journal);
    }
    follow.keepHost = keptWithCheckpoints(shadow_);
    // Each paste is reported to the shadow with its column and whether it joins a line, so the
    // shadow can follow the pasted bytes.
    follow.pasteTyped = [this](const launch::Paste& pasted, const editor::Session& s, editor::Cursor cursor) {
        shadow_.pasteTyped(pasted.bytes, {pasted.column, pasted.joinsLine}, s, cursor);
    };
    const launch::SessionKeyHooks hooks{std::move(hostHooks), std::move(follow)};
    // Observers are chained in this order: before, the shadow, after, then the journal. The pairs
    // live in this scope so that the pointers stay valid through runUndoable.
    std::optional<key_loop::ObserverPair> first, second, third;
    key_loop::SessionObserver* observer = &shadowAtKeyWaits_;
    if (before) observer = &first.emplace(*before, *observer);
    if (after) observer = &second.emplace(*observer, *after);
    if (journalStart) observer = &third.emplace(*observer, *journalStart);
    return launch::runUndoable([this]() -> pc::Pc& { return freshMachine(); }, tail_, history, live, hooks, observer,
                               from);
}

// Replays in fresh machines, so each call replaces machine_.
bool EditSession::fits(launch::UndoHistory& history) {
    return launch::replayFits([this]() -> pc::Pc& { return freshMachine(); }, tail_, history);
}

std::optional<origins::SavedText> EditSession::savedByF9Now(const launch::UndoHistory& history,
                                                            std::string_view fileBytes,
                                                            std::optional<KeyWait> at) const {
    // The twin uses the private constructor, so it gets the same drive name, or none, as this
    // session.
    EditSession twin(staged_, driveFile_, tail_, mono_);
    twin.prepare = prepare;
    // The twin must wrap lines the way this session does, or its shadow would rebuild the text
    // differently.
    if (wrapsEndLines_) twin.endLinesAtWraps();
    // run needs a mutable history, so the const one is copied.
    launch::UndoHistory keys = history;
    launch::Checkpoints here;
    if (at) {  // the twin's machine and origins as this session's stand at the wait
        twin.shadow_.followOn(shadow_);
        // The shadow's state is kept through a shared pointer, so the putBack callback can hold it
        // for as long as the checkpoint uses it.
        const auto kept = std::make_shared<const origins::OriginShadow::Kept>(shadow_.keep(at->session.ds.bytes));
        origins::OriginShadow& into = twin.shadow_;
        here.keepNow(keys.keys(), at->session, at->cursor, *machine_,
                     [&into, kept](const editor::Session& back) { into.putBack(*kept, back.ds.bytes); });
    }
    // F9 is the only live key, so the twin files as soon as the history is replayed.
    launch::ScriptedKeys f9({console::keys::f9});
    const launch::EditorRun run = twin.run(keys, f9, {}, nullptr, nullptr, &here);
    // The result is nothing both when the run gave no result and when its status is not filed.
    if (!run.result || !startup::ResultStatus(run.result->status).filed()) return std::nullopt;
    return twin.savedText(fileBytes, filedText(run));
}

// Runs the text as an existing FILE.TXT until F9, then takes the image the shadow recorded at
// load.
origins::Image EditSession::loadedImage(const staging::StagedText& staged, std::vector<std::uint8_t> tail) {
    EditSession session(staged, "FILE.TXT", true, std::move(tail));
    launch::UndoHistory history;
    launch::ScriptedKeys keys({console::keys::f9});
    session.run(history, keys);
    return session.shadow().loadedImage();
}

// For example, filed bytes "ab" followed by two ^Z come back as "ab".
std::string EditSession::filedText(const launch::EditorRun& run) {
    std::string text(run.text.begin(), run.text.end());
    while (!text.empty() && text.back() == pc::bytes::ctrlZ)
        text.pop_back();  // the padding (filed text never ends in ^Z)
    return text;
}

origins::SavedText EditSession::savedText(std::string_view fileBytes, const std::string& filed) const {
    return origins::savedText(fileBytes, staged_, shadow_, filed);
}

std::vector<std::string> EditSession::savedLines(std::string_view fileBytes, std::size_t first,
                                                 std::size_t count) const {
    return origins::savedLines(fileBytes, staged_, shadow_, first, count);
}

}  // namespace editing
