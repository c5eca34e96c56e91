#pragma once
// The words of the command tail as the host protocol encodes them: the option
// word's fields, the window's corners, and the windows the editor takes.
#include <cstdint>
#include <string>

#include "pc/video_bios.h"

namespace startup {

// Bit 0 no border, bit 1 the colour reversed, bit 2 rows painted through the
// BIOS, bits 3 to 7 the flow option, the high byte the colour.
struct OptionWord {
    std::uint8_t colour = 0x07;
    int flow = 0;  // 0 to 31
    bool bios = false, reverse = false, noBorder = false;

    constexpr std::uint16_t word() const {
        return static_cast<std::uint16_t>(colour << 8 | (flow & 0x1F) << 3 | bios << 2 | reverse << 1 | noBorder);
    }
    static constexpr OptionWord of(std::uint16_t word) {
        return {static_cast<std::uint8_t>(word >> 8), word >> 3 & 0x1F, (word & 0x04) != 0, (word & 0x02) != 0,
                (word & 0x01) != 0};
    }
};

// A corner of the window as the tail carries it: row × 100 + column, both 1-based.
struct Corner {
    int row = 1, col = 1;
    constexpr std::uint16_t word() const { return static_cast<std::uint16_t>(row * 100 + col); }
    static constexpr Corner of(std::uint16_t word) { return {word / 100, word % 100}; }
};

// The whole screen's corners: the window a host gives when it gives none.
inline constexpr Corner screenTopLeft{1, 1}, screenBottomRight{pc::screenRows, pc::screenCols};

// The windows the editor takes (1-based, its border included): at least this
// many rows and columns, its top row and left column at most these.
inline constexpr int leastWindowRows = 6, leastWindowCols = 20, lastTopRow = 20, lastLeftCol = 61;

// What a window the editor does not take is told, for a message.
inline std::string windowsTaken() {
    return "at least " + std::to_string(leastWindowCols) + " x " + std::to_string(leastWindowRows) + ", top row 1-" +
           std::to_string(lastTopRow) + ", left column 1-" + std::to_string(lastLeftCol) + ", inside " +
           std::to_string(pc::screenRows) + " rows and " + std::to_string(pc::screenCols) + " columns";
}

}  // namespace startup
