#pragma once
// The PC's 1 MiB of memory, addressed as segment:offset.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace pc {

inline constexpr std::size_t memorySize = 1u << 20;

// The text screen: 25 rows of 80 cells.
inline constexpr int screenRows = 25;
inline constexpr int screenCols = 80;

// The text pages of video memory, monochrome (B000:0) and colour (B800:0): a
// row of cells after another, each a character and its attribute.
inline constexpr std::uint32_t monoVideoStart = 0xB0000, colourVideoStart = 0xB8000, videoPageSpan = 0x8000;
inline constexpr std::uint32_t videoRowBytes = 2 * screenCols;
inline constexpr std::uint32_t allVideoRows = (1u << screenRows) - 1;

class Memory {
public:
    // Linear address of segment:offset, wrapping at 1 MiB as the 8086 does.
    static std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
        return (std::uint32_t{segment} * 16 + offset) & (memorySize - 1);
    }

    std::uint8_t read8(std::uint16_t seg, std::uint16_t off) const { return bytes_[linear(seg, off)]; }
    void write8(std::uint16_t seg, std::uint16_t off, std::uint8_t v) {
        const std::uint32_t at = linear(seg, off);
        bytes_[at] = v;
        noteByte(at);
    }
    std::uint16_t read16(std::uint16_t seg, std::uint16_t off) const {
        return read8(seg, off) | (read8(seg, static_cast<std::uint16_t>(off + 1)) << 8);
    }
    void write16(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
        const std::uint32_t at = linear(seg, off);
        if (off == 0xFFFF || at == memorySize - 1) {  // the word's high byte wraps
            write8(seg, off, v & 0xFF);
            write8(seg, static_cast<std::uint16_t>(off + 1), v >> 8);
            return;
        }
        bytes_[at] = v & 0xFF;
        bytes_[at + 1] = v >> 8;
        noteByte(at);
        noteByte(at + 1);
    }

    // Copies n bytes in from segment:offset on, the offset wrapping at 64 KiB;
    // in one move where nothing wraps.
    void writeBytes(std::uint16_t seg, std::uint16_t off, const std::uint8_t* from, std::size_t n) {
        if (n == 0) return;  // memcpy wants a real source even for no bytes
        if (off + n <= 0x10000 && linear(seg, off) + n <= memorySize) {
            std::memcpy(bytes_.get() + linear(seg, off), from, n);
            noteWrite(linear(seg, off), n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i) write8(seg, static_cast<std::uint16_t>(off + i), from[i]);
    }

    // Writes n copies of a word from segment:offset on, the offset wrapping at 64 KiB.
    void fillWords(std::uint16_t seg, std::uint16_t off, std::uint16_t word, std::size_t n) {
        if (off + 2 * n > 0x10000 || linear(seg, off) + 2 * n > memorySize) {
            for (std::size_t i = 0; i < n; ++i) write16(seg, static_cast<std::uint16_t>(off + 2 * i), word);
            return;
        }
        std::uint8_t* at = bytes_.get() + linear(seg, off);
        for (std::size_t i = 0; i < n; ++i) {
            at[2 * i] = word & 0xFF;
            at[2 * i + 1] = word >> 8;
        }
        noteWrite(linear(seg, off), 2 * n);
    }

    // Moves n bytes within one segment, from offset `from` to offset `to` (the
    // ranges may overlap), as a copy that reads every byte before it is written.
    void moveBytes(std::uint16_t seg, std::uint16_t to, std::uint16_t from, std::size_t n) {
        if (std::max(to, from) + n <= 0x10000 && linear(seg, 0) + 0x10000 <= memorySize) {
            std::memmove(bytes_.get() + linear(seg, to), bytes_.get() + linear(seg, from), n);
            noteWrite(linear(seg, to), n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = to <= from ? i : n - 1 - i;
            write8(seg, static_cast<std::uint16_t>(to + k), read8(seg, static_cast<std::uint16_t>(from + k)));
        }
    }

    // The 64 KiB window of one segment, for code that works on 16-bit offsets
    // inside it. The segment must not reach past the end of memory. A window
    // that reaches video memory may be written through: its rows count as written.
    std::uint8_t* segmentBytes(std::uint16_t seg) {
        noteWrite(linear(seg, 0), 0x10000);
        return bytes_.get() + linear(seg, 0);
    }
    const std::uint8_t* segmentBytes(std::uint16_t seg) const { return bytes_.get() + linear(seg, 0); }

    // The rows of the video text pages written since the last call, bit r for
    // row r (of either page), forgetting them: a display takes again only these.
    std::uint32_t takeWrittenRows() { return std::exchange(writtenRows_, 0); }

private:
    // Marks the video row a byte written at linear address `at` is in: both
    // pages lie alike within their span. Inlined, as every BIOS store comes here.
    [[gnu::always_inline]] void noteByte(std::uint32_t at) {
        const std::uint32_t inVideo = at - monoVideoStart;  // wraps to a large value below video memory
        if (inVideo >= 2 * videoPageSpan) return;
        const std::uint32_t inPage = inVideo & (videoPageSpan - 1);
        if (inPage < screenRows * videoRowBytes) writtenRows_ |= 1u << (inPage / videoRowBytes);
    }
    // Marks the video rows that n bytes written from linear address `at` reach.
    void noteWrite(std::uint32_t at, std::size_t n) {
        if (at + n <= monoVideoStart || at >= monoVideoStart + 2 * videoPageSpan) return;
        const std::uint32_t end =
            static_cast<std::uint32_t>(std::min<std::size_t>(at + n, monoVideoStart + 2 * videoPageSpan));
        for (const std::uint32_t page : {monoVideoStart, colourVideoStart}) {
            const std::uint32_t first = std::max(at, page), last = std::min(end, page + screenRows * videoRowBytes);
            if (first >= last) continue;
            const std::uint32_t firstRow = (first - page) / videoRowBytes, lastRow = (last - 1 - page) / videoRowBytes;
            writtenRows_ |= ((2u << lastRow) - 1) & ~((1u << firstRow) - 1);
        }
    }
    struct Release {
        void operator()(std::uint8_t* bytes) const;
    };
    static std::uint8_t* zeroedMemory();
    // Zeroed pages mapped from the system, made resident only as the program
    // writes them (a run of the editor touches a few dozen of its 256 pages),
    // and given back whole: never a heap block that would be cleared by hand.
    std::unique_ptr<std::uint8_t[], Release> bytes_{zeroedMemory()};
    std::uint32_t writtenRows_ = 0;
};

// BIOS data area words the system reads.
inline constexpr std::uint16_t biosDataSegment = 0x0040;
inline constexpr std::uint16_t bdaCursorPosPage0 = 0x0050;  // low byte column, high byte row
inline constexpr std::uint16_t bdaCursorShape = 0x0060;     // start line high, end line low
inline constexpr std::uint16_t bdaCrtPort = 0x0063;         // CRT controller base port

}  // namespace pc
