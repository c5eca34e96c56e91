#include "launch/undo_history.h"

#include <algorithm>

#include "console/key_words.h"
#include "key_loop/key_loop.h"

namespace launch {

bool isUndoKey(std::uint16_t key) { return key == console::keys::ctrl('z') || key == console::keys::alt('z'); }
bool isRedoKey(std::uint16_t key) { return key == console::keys::ctrl('y') || key == console::keys::alt('y'); }

UndoHistory UndoHistory::rebuilt(const std::vector<KeyRecord>& events) {
    UndoHistory history;
    for (const auto& [event, key] : events) history.apply(event, key);
    return history;
}

bool UndoHistory::apply(KeyEvent event, std::uint16_t key) {
    switch (event) {
    case KeyEvent::loopKey:
    case KeyEvent::modalKey:
    case KeyEvent::stepKey:
    case KeyEvent::joinedKey:
    case KeyEvent::typedKey:
    case KeyEvent::typingBegun: record(key, event); return true;
    case KeyEvent::undo: return undo();
    case KeyEvent::redo: return redo();
    case KeyEvent::pastedByte: coming_.bytes += static_cast<char>(key); return true;
    case KeyEvent::pasteKeys: coming_.end += key; return true;
    case KeyEvent::pasteColumn: coming_.column = key; return true;
    case KeyEvent::pasteJoinsLine: coming_.joinsLine = true; return true;
    case KeyEvent::section:  // the host's: it takes these out before a history takes the events
    case KeyEvent::codeGiven:
    case KeyEvent::codeGivenLow: break;
    }
    return false;
}

bool isKeyEvent(std::uint8_t byte) {
    switch (static_cast<KeyEvent>(byte)) {
    case KeyEvent::loopKey:
    case KeyEvent::modalKey:
    case KeyEvent::stepKey:
    case KeyEvent::joinedKey:
    case KeyEvent::typedKey:
    case KeyEvent::typingBegun:
    case KeyEvent::undo:
    case KeyEvent::redo:
    case KeyEvent::pastedByte:
    case KeyEvent::pasteKeys:
    case KeyEvent::pasteColumn:
    case KeyEvent::pasteJoinsLine:
    case KeyEvent::section:
    case KeyEvent::codeGiven:
    case KeyEvent::codeGivenLow: return true;
    }
    return false;
}

// A key read inside a modal wait belongs to the step of the key that opened it,
// and a joined key to the step before it; a step key starts one.
void UndoHistory::record(std::uint16_t key, KeyEvent event) {
    const bool atLoop = event != KeyEvent::modalKey;
    const key_loop::StepKind kind = atLoop ? key_loop::stepKindOf(key) : key_loop::StepKind::move;
    const bool typed = event == KeyEvent::typedKey || event == KeyEvent::typingBegun ||
                       (event == KeyEvent::loopKey && kind == key_loop::StepKind::typing);
    const bool startsStep = event == KeyEvent::stepKey || event == KeyEvent::typingBegun || (typed && !typingRun_) ||
                            (event == KeyEvent::loopKey && kind == key_loop::StepKind::edit);
    if (startsStep) {
        stepStarts_.push_back(keys_.size());
        undone_.clear();
    }
    // The keys a key stands for leave the run of typing as that key does.
    if (atLoop && event != KeyEvent::joinedKey) typingRun_ = typed;
    if (coming_.end > 0) {
        coming_.begin = keys_.size();
        coming_.end += keys_.size();
        pastes_.push_back(std::move(coming_));
    }
    coming_ = {};
    keys_.push_back(key);
}

const Paste* UndoHistory::pasteEndingAt(std::size_t index) const {
    const auto at = std::lower_bound(pastes_.begin(), pastes_.end(), index,
                                     [](const Paste& p, std::size_t i) { return p.end < i; });
    return at != pastes_.end() && at->end == index ? &*at : nullptr;
}

// Takes the last step away with every key after it.
bool UndoHistory::undo() {
    if (stepStarts_.empty()) return false;
    const std::size_t cut = stepStarts_.back();
    stepStarts_.pop_back();
    const auto firstCut =
        std::find_if(pastes_.begin(), pastes_.end(), [cut](const Paste& p) { return p.begin >= cut; });
    undone_.push_back(
        {cut, {keys_.begin() + static_cast<std::ptrdiff_t>(cut), keys_.end()}, {firstCut, pastes_.end()}});
    pastes_.erase(firstCut, pastes_.end());
    keys_.resize(cut);
    typingRun_ = false;
    return true;
}

// Puts the session back as it was before the last undo; moves made since go.
bool UndoHistory::redo() {
    if (undone_.empty()) return false;
    const Undone step = std::move(undone_.back());
    undone_.pop_back();
    keys_.resize(step.cutAt);
    stepStarts_.push_back(step.cutAt);
    keys_.insert(keys_.end(), step.keys.begin(), step.keys.end());
    pastes_.insert(pastes_.end(), step.pastes.begin(), step.pastes.end());
    typingRun_ = false;
    return true;
}

}  // namespace launch
