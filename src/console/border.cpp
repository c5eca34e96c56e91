/*
 * Draws a framed box by cell writes through Console.
 */
#include "console/console.h"

namespace console {

namespace {
constexpr std::uint8_t horizontal = 0xCD, vertical = 0xBA;
constexpr std::uint8_t topLeft = 0xC9, topRight = 0xBB, bottomLeft = 0xC8, bottomRight = 0xBC;
}  // namespace

void BRDR(Console& console, int top, int left, int bottom, int right, std::uint8_t attribute) {
    const int width = right - left + 1;
    console.clearRect(top, left, bottom, right, attribute);
    // Each edge is written across the full width first, so the corner writes that follow replace
    // its two end cells.
    console.writeCells(top, left, horizontal, attribute, width);
    console.writeCells(top, left, topLeft, attribute, 1);
    console.writeCells(top, right, topRight, attribute, 1);
    console.writeCells(bottom, left, horizontal, attribute, width);
    console.writeCells(bottom, left, bottomLeft, attribute, 1);
    console.writeCells(bottom, right, bottomRight, attribute, 1);
    // Sides cover only the rows strictly between top and bottom, leaving the corners intact.
    for (int row = top + 1; row < bottom; ++row) console.writeCells(row, right, vertical, attribute, 1);
    for (int row = top + 1; row < bottom; ++row) console.writeCells(row, left, vertical, attribute, 1);
}

}  // namespace console
