#pragma once
// The key words an editing session has read, grouped into undo steps. The
// editor is deterministic, so the keys alone bring any earlier state back: a
// fresh run on the same text with the keys before a step is the session as if
// the step had never been typed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace launch {

// What happened at one key read, as the history and its journal keep it.
enum class KeyEvent : std::uint8_t {
    loopKey = 'k',    // read at the key loop's wait
    modalKey = 'm',   // read inside a key's own wait: a question, a prompt, help
    stepKey = 's',    // read at the key loop, a step of its own whatever the key (a paste's first)
    joinedKey = 'j',  // read at the key loop, part of the step before it (the rest of a paste)
    // Read at the key loop, the first of the keys a typed character stands
    // for: part of the run of typing before it, or the first of one.
    typedKey = 't',
    // The same, beginning a run of typing of its own, wherever the one before
    // ended (the host cuts a run of typing into steps: TypingSteps).
    typingBegun = 'b',
    undo = 'u',
    redo = 'r',
    // Before a paste's first key: its bytes one by one as the terminal sent
    // them, then how many keys type it (in parts of at most 0xFFFF), and the
    // column of the cursor's line where text without a line end goes in
    // (when not the first), and whether its last line joined that line.
    pastedByte = 'p',
    pasteKeys = 'n',
    pasteColumn = 'c',
    pasteJoinsLine = 'l',
    section = 'g',  // the host went to another section of the file: the key word is its number
    // The host gave a code to a character the PC's set lacks, before the key
    // that first types it: the code and the character's bits above the low
    // sixteen, then those sixteen.
    codeGiven = 'x',
    codeGivenLow = 'y',
};

// Whether a journal's byte names one of the events.
bool isKeyEvent(std::uint8_t byte);

using KeyRecord = std::pair<KeyEvent, std::uint16_t>;

// A paste: its bytes, the keys [begin, end) of the session that type it, the
// column of the line text without a line end went in at, and whether its last
// line, without a line end, went into the cursor's line (its others before it).
struct Paste {
    std::size_t begin = 0, end = 0;
    std::string bytes;
    int column = 0;
    bool joinsLine = false;
};

// The keys that ask for undo and redo: Ctrl-Z and Alt-Z, Ctrl-Y and Alt-Y.
bool isUndoKey(std::uint16_t key);
bool isRedoKey(std::uint16_t key);

class UndoHistory {
public:
    // The history the events leave, as when they were first applied.
    static UndoHistory rebuilt(const std::vector<KeyRecord>& events);

    // Takes one event; false for an undo or redo with nothing to take back.
    bool apply(KeyEvent event, std::uint16_t key = 0);

    // The keys of the session as it stands, in the order read.
    const std::vector<std::uint16_t>& keys() const { return keys_; }
    // The paste whose keys end just before key `index`, if any.
    const Paste* pasteEndingAt(std::size_t index) const;

private:
    struct Undone {
        std::size_t cutAt;                // the length of keys_ the undo left
        std::vector<std::uint16_t> keys;  // the keys it took away: one step and the moves after it
        std::vector<Paste> pastes;        // the pastes among them
    };
    void record(std::uint16_t key, KeyEvent event);
    bool undo();
    bool redo();

    std::vector<std::uint16_t> keys_;
    std::vector<std::size_t> stepStarts_;  // indices into keys_, rising
    std::vector<Undone> undone_;           // the redo steps, latest last
    std::vector<Paste> pastes_;            // by their keys, rising
    Paste coming_;                         // the paste whose keys come next (end: how many) while its events arrive
    bool typingRun_ = false;               // the last step is a run of typing that goes on
};

}  // namespace launch
