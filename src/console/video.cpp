/*
 * Drives the text screen through BIOS video calls, except for putRowDirect, which stores cells
 * straight into video memory. initVideo must run first: it picks the video segment, retrace status
 * port and cursor shapes for a colour or monochrome adapter. currentShape_ is the shape showCursor
 * brings back, so hiding the cursor does not lose it. scrollText works within the text area last
 * given to setTextArea.
 */
#include "console/console.h"

namespace console {

using pc::Registers;

void Console::initVideo() {
    const std::uint16_t crtPort = pc_.memory.read16(pc::biosDataSegment, pc::bdaCrtPort);
    // The low byte of the CRT port tells the adapters apart: 0x3D4 gives 0xD4, at or above 0xD0,
    // so colour; 0x3B4 gives 0xB4, monochrome.
    const bool colour = (crtPort & 0xFF) >= 0xD0;
    videoSegment_ = colour ? 0xB800 : 0xB000;
    // The adapter's status register lies six ports above the CRT port, e.g. 0x3DA for colour.
    statusPort_ = crtPort + 6;
    normalShape_ = colour ? 0x0607 : 0x0B0C;
    insertShape_ = colour ? 0x0307 : 0x0409;
    currentShape_ = normalShape_;
}

void Console::setShape(std::uint16_t shape) {
    Registers r{.ax = 0x0100, .cx = shape};
    video(r);
}

void Console::normalCursor() {
    currentShape_ = normalShape_;
    setShape(currentShape_);
}

void Console::insertCursor() {
    currentShape_ = insertShape_;
    setShape(currentShape_);
}

// currentShape_ is left alone, so showCursor brings back the normal or insert shape.
void Console::hideCursor() { setShape(pc::hiddenCursorShape); }

void Console::showCursor() { setShape(currentShape_); }

void Console::setCursorPos(int row, int col) {
    Registers r{
        .ax = 0x0200, .bx = 0, .dx = Registers::word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col))};
    video(r);  // page 0
}

Cell Console::readCell(int row, int col) {
    // BIOS function 08h reads the cell under the cursor, so the cursor is moved there first; AL
    // holds the character, AH the attribute.
    setCursorPos(row, col);
    Registers r{.ax = 0x0800};
    video(r);
    return {r.al(), r.ah()};
}

void Console::writeCells(int row, int col, std::uint8_t character, std::uint8_t attribute, int count) {
    setCursorPos(row, col);
    // Function 09h writes count copies at the cursor position without advancing the cursor.
    Registers r{.ax = Registers::word(0x09, character), .bx = attribute, .cx = static_cast<std::uint16_t>(count)};
    video(r);
}

// Waits for the start of a horizontal retrace: first for bit 0 to drop, then to rise.
void Console::retraceWait() {
    while (pc_.in8(statusPort_) & 1) {}
    while (!(pc_.in8(statusPort_) & 1)) {}
}

std::uint8_t Console::putRowDirect(int row, int col, const std::uint8_t* text, std::uint8_t attribute, int n) {
    auto offset = pc::cellOffset(row, col);
    std::uint8_t last = 0;
    for (int i = 0; i < n; ++i, offset += 2) {
        last = text[i];
        if (last == 0) {
            // The blank standing for a NUL is stored without a retrace wait.
            pc_.memory.write16(videoSegment_, offset, Registers::word(attribute, ' '));
            ++pc_.stats.cellsWritten;
            return 0;
        }
        // Every character store waits for a retrace first.
        retraceWait();
        pc_.memory.write16(videoSegment_, offset, Registers::word(attribute, last));
        ++pc_.stats.cellsWritten;
    }
    return last;
}

void Console::setTextArea(int top, int left, int lastTextRow, int right) {
    areaTop_ = top;
    areaLeft_ = left;
    areaLastRow_ = lastTextRow;
    areaRight_ = right;
}

void Console::scrollText(int mode, int count, int currentRow, std::uint8_t fillAttribute) {
    // Even modes scroll up, odd modes down; modes 2 and 3 begin at currentRow, 4 and 5 end there.
    // E.g. mode 3 with currentRow 10 and last row 22 scrolls rows 10 to 22 down.
    const bool up = mode % 2 == 0;
    const int first = mode >= 2 && mode <= 3 ? currentRow : areaTop_;
    const int last = mode >= 4 ? currentRow : areaLastRow_;
    // A count leaving no row to move blanks the region: rows 20 to 22 with count 3 give 23 > 22,
    // so count becomes 0.
    if (first + count > last) count = 0;
    scroll(up, count, first, areaLeft_, last, areaRight_, fillAttribute);
}

void Console::clearRect(int top, int left, int bottom, int right, std::uint8_t attribute) {
    scroll(true, 0, top, left, bottom, right, attribute);
}

// BIOS scroll up (06h) or down (07h); a line count of 0 blanks the rectangle.
void Console::scroll(bool up, int count, int top, int left, int bottom, int right, std::uint8_t attribute) {
    auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
    // AH holds the function, AL the line count, BH the fill attribute, CH/CL the top-left and
    // DH/DL the bottom-right corner.
    Registers r{.ax = Registers::word(up ? 0x06 : 0x07, byte(count)),
                .bx = Registers::word(attribute, 0),
                .cx = Registers::word(byte(top), byte(left)),
                .dx = Registers::word(byte(bottom), byte(right))};
    video(r);
}

}  // namespace console
