#pragma once
// The keys the benchmarks type before they measure: 300 of them, runs of
// typing in overwrite mode, each followed by a move down.
#include "launch/key_script.h"
#include "launch/undo_history.h"

namespace bench {

inline launch::UndoHistory typedKeys() {
    launch::UndoHistory history;
    const std::vector<std::uint16_t> run = launch::parseKeyScript("Esc \"typed it\" Down");
    while (history.keys().size() < 300)
        for (const std::uint16_t key : run) history.apply(launch::KeyEvent::loopKey, key);
    return history;
}

}  // namespace bench
