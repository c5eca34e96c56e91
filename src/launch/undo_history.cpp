#include "launch/undo_history.h"

#include <algorithm>
#include <array>

namespace launch {

namespace {

constexpr std::uint16_t ctrlZ = 0x2C1A, altZ = 0x2C00, ctrlY = 0x1519, altY = 0x1500;
constexpr std::uint16_t backspace = 0x0E08, del = 0x5300, tab = 0x0F09;

enum class KeyKind { move, typing, edit };

// Keys that change only the cursor, the view, the block marks or the modes.
constexpr std::array<std::uint16_t, 26> moveKeys = {
    0x7700, 0x7500, 0x4800, 0x5000, 0x1100, 0x8400, 0x7300, 0x5200, 0x2D00, 0x3B00, 0x3D00, 0x7400, 0x2200,
    0x4F00, 0x4D00, 0x4B00, 0x4900, 0x4700, 0x5100, 0x7600, 0x0F00, 0x4200, 0x011B, 0x2600, 0x1600, 0x3E00};

// Keys that are a step of their own: line and block commands, Enter, the
// command key, paging.
constexpr std::array<std::uint16_t, 20> editKeys = {0x1200, 0x4000, 0x1C0D, 0x4400, 0x1910, 0x3200, 0x2E00,
                                                    0x2000, 0x3C00, 0x4100, 0x3F00, 0x1900, 0x1F00, 0x1400,
                                                    0x1300, 0x1700, 0x1E00, 0x2400, 0x2F00, 0x0E7F};

bool among(const auto& keys, std::uint16_t key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

KeyKind kindOf(std::uint16_t key) {
    if (key == backspace || key == del || key == tab) return KeyKind::typing;
    if (among(moveKeys, key)) return KeyKind::move;
    if (among(editKeys, key)) return KeyKind::edit;
    return (key & 0xFF) != 0 ? KeyKind::typing : KeyKind::move;
}

}  // namespace

bool isUndoKey(std::uint16_t key) { return key == ctrlZ || key == altZ; }
bool isRedoKey(std::uint16_t key) { return key == ctrlY || key == altY; }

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
    case KeyEvent::joinedKey: record(key, event); return true;
    case KeyEvent::undo: return undo();
    case KeyEvent::redo: return redo();
    }
    return false;
}

// A key read inside a modal wait belongs to the step of the key that opened it,
// and a joined key to the step before it; a step key starts one.
void UndoHistory::record(std::uint16_t key, KeyEvent event) {
    const bool atLoop = event != KeyEvent::modalKey;
    const KeyKind kind = atLoop ? kindOf(key) : KeyKind::move;
    const bool startsStep = event == KeyEvent::stepKey ||
                            (event != KeyEvent::joinedKey &&
                             (kind == KeyKind::edit || (kind == KeyKind::typing && !typingRun_)));
    if (startsStep) {
        stepStarts_.push_back(keys_.size());
        undone_.clear();
    }
    if (atLoop) typingRun_ = event == KeyEvent::loopKey && kind == KeyKind::typing;
    keys_.push_back(key);
}

// Takes the last step away with every key after it.
bool UndoHistory::undo() {
    if (stepStarts_.empty()) return false;
    const std::size_t cut = stepStarts_.back();
    stepStarts_.pop_back();
    undone_.push_back({cut, {keys_.begin() + static_cast<std::ptrdiff_t>(cut), keys_.end()}});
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
    typingRun_ = false;
    return true;
}

}  // namespace launch
