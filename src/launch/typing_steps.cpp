/*
 * Decides, for each key at the key loop, whether it begins a new undo step, going by the kind and
 * time of the key read before it. Backspace and Del count as deleting.
 */
#include "launch/typing_steps.h"

#include "console/key_words.h"
#include "key_loop/key_loop.h"

namespace launch {

std::optional<KeyEvent> TypingSteps::countOf(std::uint16_t key, Clock::time_point now) {
    namespace k = console::keys;
    const Kind kind = key == k::backspace || key == k::del                      ? Kind::deleting
                      : key_loop::stepKindOf(key) == key_loop::StepKind::typing ? Kind::typing
                                                                                : Kind::other;
    // E.g. typing 'a' 1.5 seconds after the last key begins a step, and so does Backspace after
    // 'a'; Backspace after Backspace does not.
    const bool begins = (kind == Kind::typing && (last_ == Kind::deleting || now - lastAt_ >= pause)) ||
                        (kind == Kind::deleting && last_ == Kind::typing);
    last_ = kind;
    lastAt_ = now;
    return begins ? std::optional(KeyEvent::typingBegun) : std::nullopt;  // Backspace and Del type in a run too
}

}  // namespace launch
