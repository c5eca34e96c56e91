#pragma once
// The keys of an editing session with undo and redo: a fresh run of the editor
// is given the history's keys first, at full speed and unseen, then the live
// keys, which the history records. Undo or redo at the key loop's wait changes
// the history and ends the run, to be started again on the same text; the host
// may end it at the key loop's wait too, to go on elsewhere. A run is ended
// the editor's own way: it is given Ctrl-Break, which quits at once, and which
// no history or journal keeps.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "key_loop/key_loop.h"
#include "launch/checkpoints.h"
#include "launch/host_program.h"
#include "launch/undo_history.h"
#include "pc/keyboard_bios.h"

namespace launch {

// What the host makes of a live key.
struct HostKey {
    std::optional<std::uint16_t> key;  // the key the editor gets; none when the host took it
    bool endsRun = false;              // at the key loop: this run of the editor ends, the host goes on elsewhere
    // At the key loop: how the key counts for undo, where the host says so
    // (the keys it stands for joined to it as ever); else as the key would.
    std::optional<KeyEvent> countsAs{};
};

// What the host makes of the keys: given by whoever runs the session.
struct HostHooks {
    std::function<void()> refused;  // undo or redo with nothing to do, or inside a wait
    // Asked after each live key: how it counts at the key loop (a paste's keys
    // are one step: its first a stepKey, or a joinedKey where the paste goes on
    // with the step before it, the rest joinedKey); loopKey when not given.
    std::function<KeyEvent()> atLoopAs;
    // Asked after each live key at the key loop: the paste it begins, if it
    // begins one (its first key begins a step of its own or goes on with the
    // one before): the pasted bytes, how many keys type them (as end, begin
    // 0), the column it goes in at and whether its last line joins the cursor's line.
    std::function<std::optional<Paste>()> pasteBegun;
    // Sees every live key first, and whether the editor waits at its key loop.
    std::function<HostKey(std::uint16_t key, bool atLoop)> hostKey;
    // Asked for each key the host gives the editor at its key loop: the keys
    // the editor is to be given for it instead, when they are other than the
    // key itself (the session as it waits for the key); one undo step for an
    // editing key.
    std::function<std::vector<std::uint16_t>(std::uint16_t key, const editor::Session& s)> expand;
};

// What follows the keys and the session: given by the edit session that
// keeps the journal and the origin shadow.
struct FollowHooks {
    std::function<void(KeyEvent, std::uint16_t)> recorded;  // every live event the history took
    // At the key loop's wait after a paste's last key, live or replayed.
    std::function<void(const Paste& pasted, const editor::Session&, editor::Cursor)> pasteTyped;
    // What the host follows of the session, kept beside each checkpoint.
    HostKeep keepHost{};
};

struct SessionKeyHooks : HostHooks, FollowHooks {};

class SessionKeys : public pc::KeySource, public key_loop::SessionObserver {
public:
    // inner, when given, sees the session at the first key wait and at every
    // live one (not at those the history's keys answer).
    // With checkpoints (and the machine the editor runs in), a run goes on
    // from the latest checkpoint of its keys, and live waits keep new ones.
    SessionKeys(UndoHistory& history, pc::KeySource& live, SessionKeyHooks hooks,
                key_loop::SessionObserver* inner = nullptr, Checkpoints* checkpoints = nullptr,
                pc::Pc* machine = nullptr);

    bool keyWaiting() override;
    std::uint16_t readKey() override;
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override;
    void mayResume(editor::Session& s, editor::Cursor& cursor) override;

    // True while the history's own keys are still being given.
    bool replaying() const { return replayed_ < replayEnd_; }

    // Why the run was ended at the key loop, when it was not the user's key that ended it.
    enum class RunEnd { none, history, host };
    RunEnd runEnd() const { return runEnd_; }

private:
    bool endRun(RunEnd why);
    bool takeLiveKey();
    void expand(std::uint16_t key);
    bool takeExpanded();
    void recordPaste(const Paste& paste);
    void record(KeyEvent event, std::uint16_t key);

    UndoHistory& history_;
    pc::KeySource& live_;
    SessionKeyHooks hooks_;
    key_loop::SessionObserver* inner_;
    Checkpoints* checkpoints_;
    pc::Pc* machine_;
    bool resumeLooked_ = false;  // the first key wait has been offered a checkpoint
    std::size_t replayed_ = 0, replayEnd_;
    std::optional<std::uint16_t> pending_;        // a live key read ahead, not yet given
    KeyEvent pendingAtLoop_ = KeyEvent::loopKey;  // and how it counts at the key loop
    std::optional<Paste> pendingPaste_;           // and the paste whose bytes go before it
    std::deque<std::uint16_t> expanded_;          // the rest of the keys one live key stands for
    const editor::Session* waiting_ = nullptr;    // the session at the latest wait
    bool atLoop_ = false;                         // the editor waits at its key loop
    RunEnd runEnd_ = RunEnd::none;                // once set, the editor is given Ctrl-Break to end its run
};

// Runs the editor on the tail until it ends, in a fresh machine from
// freshMachine (which also shows it) at the start and after every undo and
// redo, each run going on from the latest checkpoint its keys lead to: of
// `from`, when given, which then keeps those of this run too. A run the host
// ended says so (endedByHost).
EditorRun runUndoable(const std::function<pc::Pc&()>& freshMachine, const std::vector<std::uint8_t>& tail,
                      UndoHistory& history, pc::KeySource& live, const SessionKeyHooks& hooks,
                      key_loop::SessionObserver* inner = nullptr, Checkpoints* from = nullptr);

// True when the editor takes every key of the history and then waits for more,
// as the session it was recorded from did.
bool replayFits(const std::function<pc::Pc&()>& freshMachine, const std::vector<std::uint8_t>& tail,
                UndoHistory& history);

}  // namespace launch
