#include "launch/session_keys.h"

#include <algorithm>
#include <utility>

#include "console/key_words.h"
#include "launch/key_script.h"

namespace launch {

SessionKeys::SessionKeys(UndoHistory& history, pc::KeySource& live, SessionKeyHooks hooks,
                         key_loop::SessionObserver* inner, Checkpoints* checkpoints, pc::Pc* machine)
    : history_(history),
      live_(live),
      hooks_(std::move(hooks)),
      inner_(inner),
      checkpoints_(checkpoints),
      machine_(machine),
      replayEnd_(history.keys().size()) {}

void SessionKeys::mayResume(editor::Session& s, editor::Cursor& cursor) {
    if (std::exchange(resumeLooked_, true) || !checkpoints_ || !replaying()) return;
    replayed_ = checkpoints_->resume(history_.keys(), replayEnd_, s, cursor, *machine_);
}

// The inner observer sees the live waits and the first of every run, where the
// text stands as loaded.
void SessionKeys::beforeKey(const editor::Session& s, editor::Cursor cursor) {
    atLoop_ = true;
    waiting_ = &s;
    const Paste* pasted = history_.pasteEndingAt(replaying() ? replayed_ : history_.keys().size());
    if (pasted && hooks_.pasteTyped) hooks_.pasteTyped(*pasted, s, cursor);
    if (inner_ && (!replaying() || replayed_ == 0)) inner_->beforeKey(s, cursor);
    if (checkpoints_ && !replaying()) checkpoints_->atKeyWait(history_.keys(), s, cursor, *machine_, hooks_.keepHost);
}

// Ends the editor's run at its key loop: the next key it gets is Ctrl-Break.
bool SessionKeys::endRun(RunEnd why) {
    runEnd_ = why;
    pending_ = console::keys::ctrlBreak;
    expanded_.clear();
    return true;
}

// Reads live keys until one is for the editor. Undo and redo are the host's:
// at the key loop they end the run; inside a wait, which they must not cut in
// half, they are refused.
bool SessionKeys::takeLiveKey() {
    if (!pending_ && takeExpanded()) return true;
    while (!pending_) {
        if (!live_.keyWaiting()) return false;
        const HostKey given = hooks_.hostKey ? hooks_.hostKey(live_.readKey(), atLoop_) : HostKey{live_.readKey()};
        if (given.endsRun && atLoop_) return endRun(RunEnd::host);
        if (!given.key) continue;
        const std::uint16_t key = *given.key;
        if (!isUndoKey(key) && !isRedoKey(key)) {
            pending_ = key;
            pendingAtLoop_ = hooks_.atLoopAs ? hooks_.atLoopAs() : KeyEvent::loopKey;
            pendingPaste_ = atLoop_ && hooks_.pasteBegun ? hooks_.pasteBegun() : std::nullopt;
            expand(key);
            if (given.countsAs && atLoop_) pendingAtLoop_ = *given.countsAs;
            break;
        }
        const KeyEvent event = isUndoKey(key) ? KeyEvent::undo : KeyEvent::redo;
        if (!atLoop_ || !history_.apply(event)) {
            if (hooks_.refused) hooks_.refused();
            continue;
        }
        record(event, key);
        return endRun(RunEnd::history);
    }
    return true;
}

// A key at the key loop that stands for other keys, each given at the key
// loop's next wait: the first counts as the key would (an editing key's
// begins a step of its own, a typed character's goes on with a run of typing
// or begins one), and the rest join it, so that an undo takes them all and
// the user's keys are told from the host's.
void SessionKeys::expand(std::uint16_t key) {
    if (!atLoop_ || !hooks_.expand || !waiting_ || pendingAtLoop_ != KeyEvent::loopKey) return;
    const std::vector<std::uint16_t> keys = hooks_.expand(key, *waiting_);
    if (keys.empty() || (keys.size() == 1 && keys.front() == key)) return;
    const key_loop::StepKind kind = key_loop::stepKindOf(key);
    pending_ = keys.front();
    pendingAtLoop_ = kind == key_loop::StepKind::typing ? KeyEvent::typedKey
                     : kind == key_loop::StepKind::edit ? KeyEvent::stepKey
                                                        : KeyEvent::loopKey;
    expanded_.assign(keys.begin() + 1, keys.end());
}

// The next of the keys a live key stands for; none are left once a key of
// them opened a wait of its own (a question, an error), which they were not meant for.
bool SessionKeys::takeExpanded() {
    if (!atLoop_) expanded_.clear();
    if (expanded_.empty()) return false;
    pending_ = expanded_.front();
    expanded_.pop_front();
    pendingAtLoop_ = KeyEvent::joinedKey;
    pendingPaste_.reset();
    return true;
}

bool SessionKeys::keyWaiting() { return replaying() || takeLiveKey(); }

std::uint16_t SessionKeys::readKey() {
    if (replaying()) {
        atLoop_ = false;
        return history_.keys()[replayed_++];
    }
    const std::uint16_t key = *pending_;
    pending_.reset();
    if (runEnd_ != RunEnd::none) return key;  // the run's end: no key of the session's
    const KeyEvent event = atLoop_ ? pendingAtLoop_ : KeyEvent::modalKey;
    atLoop_ = false;
    if (pendingPaste_) recordPaste(*std::exchange(pendingPaste_, std::nullopt));
    history_.apply(event, key);
    record(event, key);
    return key;
}

void SessionKeys::record(KeyEvent event, std::uint16_t key) {
    if (hooks_.recorded) hooks_.recorded(event, key);
}

// The paste a key begins goes into the history before that key, so that a
// replay of the history types it as it was typed live.
void SessionKeys::recordPaste(const Paste& paste) {
    const auto apply = [this](KeyEvent event, std::uint16_t value) {
        history_.apply(event, value);
        record(event, value);
    };
    for (const char c : paste.bytes) apply(KeyEvent::pastedByte, static_cast<std::uint8_t>(c));
    for (std::size_t left = paste.end; left > 0; left -= std::min<std::size_t>(left, 0xFFFF))
        apply(KeyEvent::pasteKeys, static_cast<std::uint16_t>(std::min<std::size_t>(left, 0xFFFF)));
    if (paste.column != 0) apply(KeyEvent::pasteColumn, static_cast<std::uint16_t>(paste.column));
    if (paste.joinsLine) apply(KeyEvent::pasteJoinsLine, 1);
}

EditorRun runUndoable(const std::function<pc::Pc&()>& freshMachine, const std::vector<std::uint8_t>& tail,
                      UndoHistory& history, pc::KeySource& live, const SessionKeyHooks& hooks,
                      key_loop::SessionObserver* inner, Checkpoints* from) {
    Checkpoints own;
    Checkpoints& checkpoints = from ? *from : own;
    for (;;) {
        pc::Pc& machine = freshMachine();
        SessionKeys keys(history, live, hooks, inner, &checkpoints, &machine);
        machine.keyboard.attach(&keys);
        EditorRun run = runEditor(machine, tail, defaultMemory, hostSegment, resultCellOffset, editorSession(&keys));
        if (keys.runEnd() == SessionKeys::RunEnd::history) continue;  // the history changed: the run starts again
        run.endedByHost = keys.runEnd() == SessionKeys::RunEnd::host;
        return run;
    }
}

bool replayFits(const std::function<pc::Pc&()>& freshMachine, const std::vector<std::uint8_t>& tail,
                UndoHistory& history) {
    ScriptedKeys none({});
    return !runUndoable(freshMachine, tail, history, none, {}).ended;
}

}  // namespace launch
