#pragma once
// The keys the host types before the terminal's next: the start keys and a
// paste's keys; and, of the key taken last, what it was, which tells how it
// counts for undo.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace keyboard {

class QueuedKeys {
public:
    // Whether the key taken last is a bracketed paste's, and its first or not.
    enum class PastePart { none, first, rest };

    bool empty() const { return keys_.empty(); }
    // Before every key queued: the start keys.
    void typeFirst(const std::vector<std::uint16_t>& keys);
    // After every key queued: the keys that type a paste of these bytes, at
    // this column of the cursor's line (where text without a line end goes
    // in), its last line joining that line or not (PastePlan::joinsLine);
    // then keys after it, the paste's step too, but none of the keys that type
    // it. The step is the paste's own, or the one before it goes on (joinsStep).
    void typePaste(const std::vector<std::uint16_t>& keys, std::string bytes, int column, bool joinsLine,
                   const std::vector<std::uint16_t>& after = {}, bool joinsStep = false);

    // With nothing queued: keys that stand for the user's own (a click's
    // moves), counted as keys typed at the keyboard are.
    void typeAsUsers(const std::vector<std::uint16_t>& keys) { keys_.assign(keys.begin(), keys.end()); }

    // The next key queued; there must be one.
    std::uint16_t take();
    // The next key read is not one of these.
    void readElsewhere();

    PastePart pastePart() const { return pastePart_; }
    bool startKeyRead() const { return startKeyRead_; }
    // The bytes of the paste whose keys are being read, as the terminal sent them, and how many keys type it.
    const std::string& pasted() const { return pasted_; }
    std::size_t pasteKeyCount() const { return pasteKeyCount_; }
    int pasteColumn() const { return pasteColumn_; }
    bool pasteJoinsLine() const { return pasteJoinsLine_; }
    bool pasteJoinsStep() const { return pasteJoinsStep_; }

private:
    std::deque<std::uint16_t> keys_;
    std::size_t startKeysLeft_ = 0;  // the first of them: the start keys'
    std::size_t pasteKeysLeft_ = 0;  // the last of them: a paste's
    bool pasteBegun_ = false;        // its first was taken
    std::string pasted_;
    std::size_t pasteKeyCount_ = 0;
    int pasteColumn_ = 0;
    bool pasteJoinsLine_ = false;
    bool pasteJoinsStep_ = false;
    PastePart pastePart_ = PastePart::none;
    bool startKeyRead_ = false;
};

}  // namespace keyboard
