#include "console/console.h"

namespace console {

using pc::Registers;

void Console::initVideo() {
    crtPort_ = pc_.memory.read16(pc::biosDataSegment, pc::bdaCrtPort);
    const bool colour = (crtPort_ & 0xFF) >= 0xD0;
    videoSegment_ = colour ? 0xB800 : 0xB000;
    statusPort_ = crtPort_ + 6;
    normalShape_ = colour ? 0x0607 : 0x0B0C;
    insertShape_ = colour ? 0x0307 : 0x0409;
    currentShape_ = normalShape_;
}

void Console::setShape(std::uint16_t shape) {
    Registers r;
    r.ax = 0x0100;
    r.cx = shape;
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

void Console::hideCursor() { setShape(pc::hiddenCursorShape); }

void Console::showCursor() { setShape(currentShape_); }

void Console::setCursorPos(int row, int col) {
    Registers r;
    r.ax = 0x0200;
    r.bx = 0;  // page 0
    r.dx = Registers::word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col));
    video(r);
}

Cell Console::readCell(int row, int col) {
    setCursorPos(row, col);
    Registers r;
    r.ax = 0x0800;
    video(r);
    return {r.al(), r.ah()};
}

void Console::writeCells(int row, int col, std::uint8_t character, std::uint8_t attribute, int count) {
    setCursorPos(row, col);
    Registers r;
    r.ax = Registers::word(0x09, character);
    r.bx = attribute;
    r.cx = static_cast<std::uint16_t>(count);
    video(r);
}

// Waits for the start of a horizontal retrace: first for bit 0 to drop, then to rise.
void Console::retraceWait() {
    while (pc_.in8(statusPort_) & 1) {}
    while (!(pc_.in8(statusPort_) & 1)) {}
}

std::uint8_t Console::putRowDirect(int row, int col, const std::uint8_t* text, std::uint8_t attribute, int n) {
    auto offset = static_cast<std::uint16_t>(160 * row + 2 * col);
    std::uint8_t last = 0;
    for (int i = 0; i < n; ++i, offset += 2) {
        last = text[i];
        if (last == 0) {
            pc_.memory.write16(videoSegment_, offset, Registers::word(attribute, ' '));
            ++pc_.stats.cellsWritten;
            return 0;
        }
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
    const bool up = mode % 2 == 0;
    const int first = mode >= 2 && mode <= 3 ? currentRow : areaTop_;
    const int last = mode >= 4 ? currentRow : areaLastRow_;
    if (first + count > last) count = 0;
    Registers r;
    r.ax = Registers::word(up ? 0x06 : 0x07, static_cast<std::uint8_t>(count));
    r.bx = Registers::word(fillAttribute, 0);
    r.cx = Registers::word(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(areaLeft_));
    r.dx = Registers::word(static_cast<std::uint8_t>(last), static_cast<std::uint8_t>(areaRight_));
    video(r);
}

void Console::clearRect(int top, int left, int bottom, int right, std::uint8_t attribute) {
    Registers r;
    r.ax = 0x0600;
    r.bx = Registers::word(attribute, 0);
    r.cx = Registers::word(static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left));
    r.dx = Registers::word(static_cast<std::uint8_t>(bottom), static_cast<std::uint8_t>(right));
    video(r);
}

}  // namespace console
