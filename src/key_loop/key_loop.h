#pragma once
// The editing session: start, key loop, key table and error recovery.
#include <cstdint>

#include "editor/guards.h"
#include "editor/session_state.h"

namespace key_loop {

using Handler = editor::Cursor (*)(editor::Session&, editor::Cursor);

// What a key is to undo: a move changes only the cursor, the view, the block
// marks or the modes and goes with the step before it; typing runs on as one
// step; an edit is a step of its own.
enum class StepKind { move, typing, edit };

struct KeyEntry {
    std::uint16_t keyWord;
    Handler handler;
    StepKind step;
};

inline constexpr int keyTableSize = 47;
extern const KeyEntry keyTable[keyTableSize];

// The mode classes of the key table, by the number of entries that follow a key:
// A runs everywhere but TABS mode (leaving command mode first), B everywhere,
// C outside TABS mode, D in text mode only.
enum class KeyClass { A, B, C, D };
KeyClass keyClassAt(int index);

// The step kind of a key read at the key loop: the table's, the loop's own
// keys (Ctrl-Break, F4, F9) are moves, and any other key types its character.
StepKind stepKindOf(std::uint16_t keyWord);

// Looks a key up in the table and runs it if the mode allows, or types its character.
editor::Cursor dispatchKey(editor::Session& s, editor::Cursor cursor, std::uint16_t keyWord);

// Lets tests look at the session at every key wait of the key loop.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    virtual void beforeKey(const editor::Session& s, editor::Cursor cursor) = 0;
    // Called just before beforeKey: a host that kept the session as it stood at
    // a later key wait of the same keys may put it back here, cursor included.
    virtual void mayResume(editor::Session&, editor::Cursor&) {}
};

// Two observers, shown every key wait one after the other (and both asked
// whether they put a kept session back).
class ObserverPair : public SessionObserver {
public:
    ObserverPair(SessionObserver& first, SessionObserver& second) : first_(first), second_(second) {}
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override {
        first_.beforeKey(s, cursor);
        second_.beforeKey(s, cursor);
    }
    void mayResume(editor::Session& s, editor::Cursor& cursor) override {
        first_.mayResume(s, cursor);
        second_.mayResume(s, cursor);
    }

private:
    SessionObserver& first_;
    SessionObserver& second_;
};

inline constexpr std::int16_t bufferTooSmallResult = -7;

// Runs one editing session: 0 on quit, -7 when the text does not fit, otherwise
// the length of the host text left at textBase by filing.
std::int16_t KBDT(const pc::DataSegment& ds, console::Console& con, const editor::SessionArgs& args,
                  SessionObserver* observer = nullptr);

}  // namespace key_loop
