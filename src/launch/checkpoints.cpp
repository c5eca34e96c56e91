/*
 * Keeps snapshots of the editor session at key waits and puts back the latest one a replay can
 * start from. atKeyWait drops snapshots past the current key count, adds one every keysApart keys
 * through keepNow, then thins the older ones. Each snapshot stores its key count and an FNV-1a
 * hash of those keys. resume rehashes the given keys to find the last snapshot that still matches
 * and writes its memory and values back.
 */
#include "launch/checkpoints.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace launch {

namespace {

constexpr std::size_t segmentBytes = 0x10000, screenBytes = pc::screenRows * pc::videoRowBytes, biosDataBytes = 0x100;
constexpr std::uint64_t hashStart = 14695981039346656037ull, hashFactor = 1099511628211ull;

// Folds in the low byte, then the high byte: xor, then multiply, wrapping modulo 2^64.
std::uint64_t hashed(std::uint64_t hash, std::uint16_t key) {
    for (const std::uint8_t byte : {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8)})
        hash = (hash ^ byte) * hashFactor;
    return hash;
}

std::uint64_t hashOf(const std::vector<std::uint16_t>& keys, std::size_t count) {
    std::uint64_t hash = hashStart;
    for (std::size_t i = 0; i < count; ++i) hash = hashed(hash, keys[i]);
    return hash;
}

std::vector<std::uint8_t> copyOf(const pc::Memory& memory, std::uint16_t segment, std::size_t count) {
    const std::uint8_t* bytes = memory.segmentBytes(segment);
    return {bytes, bytes + count};
}

}  // namespace

void Checkpoints::atKeyWait(const std::vector<std::uint16_t>& keys, const editor::Session& s, editor::Cursor cursor,
                            pc::Pc& machine, const HostKeep& keepHost) {
    while (!kept_.empty() && kept_.back().keys > keys.size()) kept_.pop_back();
    // The loop above has dropped checkpoints beyond the current keys, so this is the newest that
    // is still valid, or 0 when none is left; with latest at 200, no checkpoint is kept until the
    // keys reach 300.
    const std::size_t latest = kept_.empty() ? 0 : kept_.back().keys;
    if (keys.size() < latest + keysApart) return;
    keepNow(keys, s, cursor, machine, keepHost ? keepHost(s) : HostPutBack{});
    thin();
}

// Drops a checkpoint where the two beside it are no further apart than the
// later of them is from the newest: the gaps double going back, so the
// checkpoints kept grow as the logarithm of the keys.
void Checkpoints::thin() {
    // Runs from the second newest down to the second, so the first and newest are never erased. An
    // erase leaves lower indices unchanged. With 100, 200, 300, 400, 500: at i=1 the gap is
    // 300-100=200 and 500-300=200, so 200 goes.
    for (std::size_t i = kept_.size() - 1; i-- > 1;) {
        const std::size_t gap = kept_[i + 1].keys - kept_[i - 1].keys;
        if (gap <= kept_.back().keys - kept_[i + 1].keys) kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Checkpoints::keepNow(const std::vector<std::uint16_t>& keys, const editor::Session& s, editor::Cursor cursor,
                          const pc::Pc& machine, HostPutBack putBack) {
    const pc::Memory& memory = machine.memory;
    kept_.push_back({keys.size(),
                     hashOf(keys, keys.size()),
                     s,
                     cursor,
                     s.con.currentShape(),
                     {s.ds.bytes, s.ds.bytes + segmentBytes},
                     copyOf(memory, machine.video.videoSegment(), screenBytes),
                     copyOf(memory, pc::biosDataSegment, biosDataBytes),
                     std::move(putBack)});
}

std::size_t Checkpoints::resume(const std::vector<std::uint16_t>& keys, std::size_t upTo, editor::Session& s,
                                editor::Cursor& cursor, pc::Pc& machine) {
    std::uint64_t hash = hashStart;
    std::size_t hashedKeys = 0, valid = 0;
    // The hash carries on from one checkpoint to the next, so each key is hashed once. The first
    // mismatch ends the loop, and it and every later checkpoint are erased.
    for (; valid < kept_.size() && kept_[valid].keys <= upTo; ++valid) {
        for (; hashedKeys < kept_[valid].keys; ++hashedKeys) hash = hashed(hash, keys[hashedKeys]);
        if (hash != kept_[valid].keysHash) {
            kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(valid), kept_.end());
            break;
        }
    }
    if (valid == 0) return 0;
    const Checkpoint& at = kept_[valid - 1];
    // Memory first: the BIOS data area tells the video segment the screen goes to.
    machine.memory.writeBytes(pc::biosDataSegment, 0, at.biosData.data(), at.biosData.size());
    machine.memory.writeBytes(machine.video.videoSegment(), 0, at.screen.data(), at.screen.size());
    std::memcpy(s.ds.bytes, at.dataSegment.data(), at.dataSegment.size());
    // Assigns only the SessionValues part; the data segment bytes were copied back just above.
    static_cast<editor::SessionValues&>(s) = at.values;
    s.con.takeUpShape(at.cursorShape);
    cursor = at.cursor;
    // Runs last, so the host sees the session already put back.
    if (at.hostPutBack) at.hostPutBack(s);
    return at.keys;
}

}  // namespace launch
