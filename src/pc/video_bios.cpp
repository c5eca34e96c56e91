/*
 * Carries out the INT 10h functions it knows on page 0 cells and on the cursor words in the
 * emulated BIOS data area, counting calls, scrolls and written cells in the shared Stats. The
 * video segment is worked out again on each cell access from the stored CRT port, so cell reads
 * and writes follow any change to that word. Other function numbers are counted and do nothing
 * else.
 */
#include "pc/video_bios.h"

#include <algorithm>

namespace pc {

std::uint16_t VideoBios::videoSegment() const {
    // Only the low byte of the stored port decides: 0x03D4 gives 0xD4, at least 0xD0, so 0xB800;
    // 0x03B4 gives 0xB4, so 0xB000.
    return (memory_.read16(biosDataSegment, bdaCrtPort) & 0xFF) >= 0xD0 ? 0xB800 : 0xB000;
}

void VideoBios::call(Registers& r) {
    ++stats_.biosCalls;
    switch (r.ah()) {
    case 0x01: setCursorShape(r.cx); break;                                         // set cursor type
    case 0x02: setCursorPosition(Registers::hi(r.dx), Registers::lo(r.dx)); break;  // set cursor position
    case 0x06: scrollWindow(true, r); break;                                        // scroll active page up
    case 0x07: scrollWindow(false, r); break;                                       // scroll active page down
    case 0x08: readCharAttr(r); break;                                              // read character and attribute
    case 0x09: writeCharAttr(r); break;                                             // write character and attribute
    default: break;
    }
}

void VideoBios::setCursorShape(std::uint16_t shape) { memory_.write16(biosDataSegment, bdaCursorShape, shape); }

void VideoBios::setCursorPosition(std::uint8_t row, std::uint8_t col) {
    memory_.write16(biosDataSegment, bdaCursorPosPage0, Registers::word(row, col));
}

// AL lines (0 blanks the whole rectangle), BH fill attribute, CH/CL top-left, DH/DL bottom-right.
void VideoBios::scrollWindow(bool up, const Registers& r) {
    ++stats_.scrolls;
    const int top = Registers::hi(r.cx), left = Registers::lo(r.cx);
    const int bottom = std::min<int>(Registers::hi(r.dx), screenRows - 1);
    const int right = std::min<int>(Registers::lo(r.dx), screenCols - 1);
    // Bottom and right are clamped to the screen but top and left are not, so a corner past the
    // clamped one leaves the screen as it was.
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    int lines = r.al();
    // Example: rows 5 to 9 (height 5) scrolled up with AL 2 copy rows 7 to 9 into 5 to 7 and blank
    // rows 8 and 9; AL 0 or above 5 blanks all five.
    if (lines == 0 || lines > height) lines = height;
    const std::uint16_t seg = videoSegment();
    const std::uint16_t blank = Registers::word(Registers::hi(r.bx), ' ');
    const auto width = static_cast<std::size_t>(right - left + 1);
    for (int i = 0; i < height; ++i) {
        // Up walks from the top and down from the bottom, so each source row is copied before the
        // loop overwrites it.
        const int row = up ? top + i : bottom - i;
        const int from = up ? row + lines : row - lines;
        if (up ? from <= bottom : from >= top) {
            memory_.moveBytes(seg, cellOffset(row, left), cellOffset(from, left), 2 * width);
            continue;
        }
        memory_.fillWords(seg, cellOffset(row, left), blank, width);
    }
}

void VideoBios::readCharAttr(Registers& r) const { r.ax = cellAt(cursorRow(), cursorCol()); }

// Writes CX copies from the cursor on, running on into the next rows; the cursor stays.
void VideoBios::writeCharAttr(const Registers& r) {
    const std::uint16_t seg = videoSegment();
    const int first = cursorRow() * screenCols + cursorCol();
    // The run stops at the last screen cell, and a cursor at or past that end gives a count of
    // zero, so nothing is written or counted.
    const int last = std::min(first + r.cx, screenRows * screenCols);
    const std::uint16_t cell = Registers::word(Registers::lo(r.bx), r.al());
    memory_.fillWords(seg, static_cast<std::uint16_t>(2 * first), cell,
                      static_cast<std::size_t>(std::max(0, last - first)));
    stats_.cellsWritten += static_cast<std::uint64_t>(std::max(0, last - first));
}

}  // namespace pc
