#pragma once
// Where a run of typing is cut into steps to undo, in the ready start: typed
// characters after a deletion, a deletion after typed characters, and typed
// characters after a pause each begin a step of their own, so that an undo
// takes back a word or a fix, not a whole sentence with its fixes.
#include <chrono>
#include <cstdint>
#include <optional>

#include "launch/undo_history.h"

namespace launch {

class TypingSteps {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto pause = std::chrono::seconds(1);

    // How the user's key at the key loop, read at `now`, counts: a step of
    // its own where it begins one; nothing where it counts as it would.
    std::optional<KeyEvent> countOf(std::uint16_t key, Clock::time_point now);

private:
    enum class Kind { typing, deleting, other };
    Kind last_ = Kind::other;
    Clock::time_point lastAt_{};
};

}  // namespace launch
