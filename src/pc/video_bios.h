#pragma once
// INT 10h, the BIOS video services of an 80 x 25 text mode, page 0.
#include <utility>

#include "pc/memory.h"
#include "pc/registers.h"
#include "pc/stats.h"

namespace pc {

// Where a cell of the text screen is in video memory: a character byte and an
// attribute byte for each, row after row.
constexpr std::uint16_t cellOffset(int row, int col) {
    return static_cast<std::uint16_t>(2 * (screenCols * row + col));
}
inline constexpr std::uint16_t hiddenCursorShape = 0x2000;

class VideoBios {
public:
    VideoBios(Memory& memory, Stats& stats) : memory_(memory), stats_(stats) {}

    void call(Registers& r);

    // The segment of text page 0, chosen by the CRT port in the BIOS data area.
    std::uint16_t videoSegment() const;
    std::uint16_t cursorShape() const { return memory_.read16(biosDataSegment, bdaCursorShape); }
    int cursorRow() const { return memory_.read8(biosDataSegment, bdaCursorPosPage0 + 1); }
    int cursorCol() const { return memory_.read8(biosDataSegment, bdaCursorPosPage0); }
    // The cell at row, col of page 0: its character in the low byte, its attribute in the high.
    std::uint16_t cellAt(int row, int col) const { return memory_.read16(videoSegment(), cellOffset(row, col)); }
    // The cells of a row of page 0 as video memory holds them: character, attribute, character, ...
    const std::uint8_t* rowBytes(int row) const {
        return std::as_const(memory_).segmentBytes(videoSegment()) + cellOffset(row, 0);
    }

private:
    void setCursorShape(std::uint16_t shape);
    void setCursorPosition(std::uint8_t row, std::uint8_t col);
    void scrollWindow(bool up, const Registers& r);
    void readCharAttr(Registers& r) const;
    void writeCharAttr(const Registers& r);

    Memory& memory_;
    Stats& stats_;
};

}  // namespace pc
