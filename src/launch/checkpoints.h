#pragma once
// The session as it stood at a key wait every hundred keys or so, so that an
// undo runs the editor again from the latest one before it instead of from
// the first key: the memory the editor uses (its data segment, the screen and
// the BIOS data area), its session values, cursor and cursor shape, and what
// the host keeps beside them. The older ones are kept ever further apart, so
// that a long session keeps a few dozen at most while an undo near its end
// still starts close by.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "key_loop/key_loop.h"
#include "pc/pc.h"

namespace launch {

// Puts back what the host kept beside a checkpoint, once the session is back.
using HostPutBack = std::function<void(const editor::Session&)>;
// Keeps what the host follows of the session at a checkpoint.
using HostKeep = std::function<HostPutBack(const editor::Session&)>;

class Checkpoints {
public:
    static constexpr std::size_t keysApart = 100;

    // At a live key wait, keys the session's keys so far: keeps the session when
    // the latest checkpoint is keysApart keys behind, and drops those past it.
    void atKeyWait(const std::vector<std::uint16_t>& keys, const editor::Session& s, editor::Cursor cursor,
                   pc::Pc& machine, const HostKeep& keepHost);
    // Keeps the session as it stands at this key wait, after the keys so far,
    // whatever the checkpoints before it: a run of the same keys in another
    // machine goes on from here.
    void keepNow(const std::vector<std::uint16_t>& keys, const editor::Session& s, editor::Cursor cursor,
                 const pc::Pc& machine, HostPutBack putBack);
    // At the first key wait of a run that is to replay the first upTo of keys:
    // puts back the latest checkpoint the keys lead to, and returns how many
    // keys it stands for (0: none, the run goes on from its start). Checkpoints
    // of keys that are no longer these are dropped.
    std::size_t resume(const std::vector<std::uint16_t>& keys, std::size_t upTo, editor::Session& s,
                       editor::Cursor& cursor, pc::Pc& machine);

private:
    void thin();

    struct Checkpoint {
        std::size_t keys;
        std::uint64_t keysHash;  // of the keys before it
        editor::SessionValues values;
        editor::Cursor cursor;
        std::uint16_t cursorShape;
        std::vector<std::uint8_t> dataSegment, screen, biosData;
        HostPutBack hostPutBack;
    };
    std::vector<Checkpoint> kept_;  // by their keys, rising
};

}  // namespace launch
