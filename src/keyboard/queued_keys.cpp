/*
 * Queues keys the host types ahead of the terminal's: start keys go in front, and a paste's keys
 * plus the keys after it go at the back. take() pops from the front and counts both groups down,
 * so it can tell whether the key it returned was a start key, or a paste's first or later key.
 * readElsewhere() clears that record.
 */
#include "keyboard/queued_keys.h"

namespace keyboard {

void QueuedKeys::typeFirst(const std::vector<std::uint16_t>& keys) {
    keys_.insert(keys_.begin(), keys.begin(), keys.end());
    startKeysLeft_ = keys.size();
}

void QueuedKeys::typePaste(const std::vector<std::uint16_t>& keys, std::string bytes, int column, bool joinsLine,
                           const std::vector<std::uint16_t>& after, bool joinsStep) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    keys_.insert(keys_.end(), after.begin(), after.end());
    pasteKeysLeft_ = keys.size() + after.size();
    pasteKeyCount_ = keys.size();
    pasteBegun_ = false;
    pasted_ = std::move(bytes);
    pasteColumn_ = column;
    pasteJoinsLine_ = joinsLine;
    pasteJoinsStep_ = joinsStep;
}

std::uint16_t QueuedKeys::take() {
    startKeyRead_ = startKeysLeft_ > 0;
    if (startKeyRead_) --startKeysLeft_;
    pastePart_ = PastePart::none;
    // The paste's keys are the last pasteKeysLeft_ queued, so the front key is one of them once
    // the queue is no longer than that count; with 3 queued and 2 paste keys left, the first take
    // is no paste key and the next is its first.
    if (keys_.size() <= pasteKeysLeft_) {
        pastePart_ = pasteBegun_ ? PastePart::rest : PastePart::first;
        pasteBegun_ = true;
        --pasteKeysLeft_;
    }
    const std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
}

void QueuedKeys::readElsewhere() {
    pastePart_ = PastePart::none;
    startKeyRead_ = false;
}

}  // namespace keyboard
