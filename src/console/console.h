#pragma once
// The thin layer all screen and keyboard traffic passes through: cursor shapes,
// BIOS and direct cell writes, the text-row scroll and the key wait.
#include <cstdint>

#include "pc/pc.h"

namespace console {

struct Cell {
    std::uint8_t character;
    std::uint8_t attribute;
};

class Console {
public:
    explicit Console(pc::Pc& machine) : pc_(machine) {}

    // Reads the CRT port from the BIOS data area and sets the video segment,
    // the status port and both cursor shapes; the normal shape becomes current.
    void initVideo();
    void normalCursor();
    void insertCursor();
    void hideCursor();
    void showCursor();
    // The shape showCursor shows; taking one up shows nothing (a host putting
    // back a kept session puts the BIOS data area back with it).
    std::uint16_t currentShape() const { return currentShape_; }
    void takeUpShape(std::uint16_t shape) { currentShape_ = shape; }
    void setCursorPos(int row, int col);
    Cell readCell(int row, int col);
    void writeCells(int row, int col, std::uint8_t character, std::uint8_t attribute, int count);
    // Stores up to n characters of text straight into video memory from (row, col),
    // each after a retrace wait. A NUL is shown as one blank and ends the row:
    // then 0 is returned, otherwise the last character written.
    std::uint8_t putRowDirect(int row, int col, const std::uint8_t* text, std::uint8_t attribute, int n);

    // The session's text rows, the region scrollText works on.
    void setTextArea(int top, int left, int lastTextRow, int right);
    // Scrolls (or, with count 0, blanks) part of the text rows; modes 0 to 5.
    void scrollText(int mode, int count, int currentRow, std::uint8_t fillAttribute);
    // Clears a rectangle with BIOS scroll-up, line count 0.
    void clearRect(int top, int left, int bottom, int right, std::uint8_t attribute);

    // Waits for a key and returns scan code x 256 + character code (0 = Ctrl-Break).
    std::uint16_t waitKey();

private:
    void video(pc::Registers& r) { pc_.int10(r); }
    void scroll(bool up, int count, int top, int left, int bottom, int right, std::uint8_t attribute);
    void setShape(std::uint16_t shape);
    void retraceWait();

    pc::Pc& pc_;
    std::uint16_t videoSegment_ = 0xB800;
    std::uint16_t statusPort_ = pc::colourCrtPort + 6;
    std::uint16_t normalShape_ = 0x0607;
    std::uint16_t insertShape_ = 0x0307;
    std::uint16_t currentShape_ = 0x0607;
    int areaTop_ = 0, areaLeft_ = 0, areaLastRow_ = 22, areaRight_ = 79;
};

// Clears the rectangle with the attribute and draws a double-line frame on its outermost cells.
void BRDR(Console& console, int top, int left, int bottom, int right, std::uint8_t attribute);

}  // namespace console
