/*
 * Brings the terminal's picture up to date with emulated video memory, visiting only rows marked
 * written, asked for or forced, and flagging the picture rows whose cells actually differ.
 */
#include "terminal/emulated_rows.h"

namespace terminal {

void copyWrittenRows(pc::Pc& machine, Picture& picture, const ScreenPlace& place, std::uint32_t alsoRows, bool every,
                     const staging::CharacterMap& characters) {
    const std::uint32_t rows = machine.memory.takeWrittenRows() | alsoRows | (every ? pc::allVideoRows : 0);
    for (int row = 0; row < place.rows; ++row) {
        const int screenRow = place.fromRow + row;
        // Bit screenRow of the combined mask selects the row: for example, alsoRows 0x4 forces
        // emulated row 2.
        if (!(rows >> screenRow & 1)) continue;
        const std::uint8_t* video = machine.video.rowBytes(screenRow) + 2 * place.fromCol;
        Cell* cells = &picture.cells[static_cast<std::size_t>((place.top + row) * picture.cols + place.left)];
        bool changed = every;  // a row the editor wrote again as it was is not drawn again
        for (int col = 0; col < place.cols; ++col) {
            // Video memory holds two bytes per cell, the code and then the attribute.
            const Cell cell{characters.characterOf(video[2 * col]), video[2 * col + 1]};
            if (cells[col] == cell) continue;
            cells[col] = cell;
            changed = true;
        }
        if (changed) picture.changedRows[static_cast<std::size_t>(place.top + row)] = true;
    }
}

}  // namespace terminal
