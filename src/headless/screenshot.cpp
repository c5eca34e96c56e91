/*
 * Renders the emulated text screen from video cell words into SVG, HTML or plain text. Each cell's
 * low byte is a code page 437 character, shown as its UTF-8 glyph, and its high byte is an
 * attribute: foreground in bits 0-3, background in bits 4-6 and blink in bit 7. The SVG and HTML
 * forms group runs of cells that share colours, and both draw the cursor from its scan-line shape.
 * writeScreenshot picks the form by the file's extension.
 */
#include "headless/screenshot.h"

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "pc/cp437.h"

namespace headless {

namespace {

// Cell size in pixels, with the text baseline 15 pixels down; 80 columns by 25 rows fill the 800 x
// 500 SVG view.
constexpr int cellWidth = 10, cellHeight = 20, baseline = 15;

// The colours of a VGA text screen.
constexpr const char* palette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                     "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                     "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

struct Cell {
    std::uint8_t character, attribute;
};

Cell cellAt(const pc::Pc& machine, int row, int col) {
    const std::uint16_t word = machine.video.cellAt(row, col);
    return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

const char* foreground(std::uint8_t attribute) { return palette[attribute & 0x0F]; }
// Only three bits pick the background, so it is one of the first eight colours; bit 7 is left to
// blinks.
const char* background(std::uint8_t attribute) { return palette[(attribute >> 4) & 0x07]; }
bool blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

// The glyph for markup: code page 437 as UTF-8, with the characters markup reserves escaped.
std::string escaped(std::uint8_t character) {
    switch (character) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return pc::utf8(pc::cp437Glyph(character));
    }
}

// Calls out(row, first column, length) for each run of cells in a row that
// agree on what key gives.
void runs(const pc::Pc& machine, int row, const std::function<int(Cell)>& key,
          const std::function<void(int, int)>& out) {
    // Each run starts at col and extends while key matches; for keys 1 1 2 on three cells, out
    // gets (0, 2) then (2, 1).
    for (int col = 0; col < pc::screenCols;) {
        const int k = key(cellAt(machine, row, col));
        int end = col + 1;
        while (end < pc::screenCols && key(cellAt(machine, row, end)) == k) ++end;
        out(col, end - col);
        col = end;
    }
}

// The cursor's scan lines as a fraction of the cell, or nothing when it is hidden.
struct CursorBar {
    bool shown;
    double top, height;
};

CursorBar cursorBar(const pc::Pc& machine) {
    const std::uint16_t shape = machine.video.cursorShape();
    // Bits 0-4 of each byte give the first and last scan line; bit 5 of the high byte, or a start
    // after the end, hides the cursor.
    const int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
    // With video at segment B000 a character has 14 scan lines, otherwise 8; shape 0x0607 on 8
    // lines gives a top of 0.75 and a height of 0.25.
    const double lines = machine.video.videoSegment() == 0xB000 ? 14.0 : 8.0;
    if ((shape >> 8) & 0x20 || start > end) return {false, 0, 0};
    return {true, start / lines, (end - start + 1) / lines};
}

}  // namespace

std::string screenSvg(const pc::Pc& machine) {
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 500\" width=\"800\" height=\"500\" "
        "font-family=\"'DejaVu Sans Mono', 'Liberation Mono', monospace\" font-size=\"16\">\n";
    // Background rectangles go first, so the text drawn after them stays on top.
    for (int row = 0; row < pc::screenRows; ++row)
        runs(
            machine, row, [](Cell c) { return (c.attribute >> 4) & 0x07; },
            [&](int col, int n) {
                svg += "<rect x=\"" + std::to_string(col * cellWidth) + "\" y=\"" + std::to_string(row * cellHeight) +
                       "\" width=\"" + std::to_string(n * cellWidth) + "\" height=\"" + std::to_string(cellHeight) +
                       "\" fill=\"" + background(cellAt(machine, row, col).attribute) + "\"/>\n";
            });
    for (int row = 0; row < pc::screenRows; ++row)
        runs(
            machine, row, [](Cell c) { return c.attribute & 0x8F; },
            [&](int col, int n) {
                const std::uint8_t attribute = cellAt(machine, row, col).attribute;
                std::string xs, text;
                for (int i = 0; i < n; ++i) {
                    // Each glyph gets its own x so it stays in its cell whatever the font's
                    // advance width; xml:space keeps runs of spaces.
                    if (i > 0) xs += ' ';
                    xs += std::to_string((col + i) * cellWidth);
                    text += escaped(cellAt(machine, row, col + i).character);
                }
                svg += "<text x=\"" + xs + "\" y=\"" + std::to_string(row * cellHeight + baseline) + "\" fill=\"" +
                       foreground(attribute) + "\" xml:space=\"preserve\">" + text;
                if (blinks(attribute))
                    svg +=
                        "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"0.5s\" calcMode=\"discrete\" "
                        "repeatCount=\"indefinite\"/>";
                svg += "</text>\n";
            });
    if (const CursorBar bar = cursorBar(machine); bar.shown) {
        const Cell under = cellAt(machine, machine.video.cursorRow(), machine.video.cursorCol());
        // The bar takes the foreground colour of the cell under it; with shape 0x0607 it starts 15
        // pixels into the cell and is 5 pixels high.
        svg += "<rect x=\"" + std::to_string(machine.video.cursorCol() * cellWidth) + "\" y=\"" +
               std::to_string(machine.video.cursorRow() * cellHeight + static_cast<int>(bar.top * cellHeight)) +
               "\" width=\"" + std::to_string(cellWidth) + "\" height=\"" +
               std::to_string(static_cast<int>(bar.height * cellHeight)) + "\" fill=\"" + foreground(under.attribute) +
               "\">"
               "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"0.5s\" calcMode=\"discrete\" "
               "repeatCount=\"indefinite\"/></rect>\n";
    }
    return svg + "</svg>\n";
}

std::string screenHtml(const pc::Pc& machine) {
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>\n"
        "pre { font-family: 'DejaVu Sans Mono', 'Liberation Mono', monospace; font-size: 16px; line-height: 20px; "
        "display: inline-block; margin: 0; }\n"
        ".blink { animation: blink 1s steps(1) infinite; }\n"
        "@keyframes blink { 50% { color: transparent; } }\n"
        ".cursor { animation: cursor 1s steps(1) infinite; }\n"
        "@keyframes cursor { 50% { background: var(--bg); } }\n"
        "</style></head><body><pre>";
    const CursorBar bar = cursorBar(machine);
    for (int row = 0; row < pc::screenRows; ++row) {
        for (int col = 0; col < pc::screenCols;) {
            const std::uint8_t attribute = cellAt(machine, row, col).attribute;
            const bool cursor = bar.shown && row == machine.video.cursorRow() && col == machine.video.cursorCol();
            // A run also stops just before the cursor's cell, so the cursor always has a span of
            // its own for its gradient.
            int end = col + 1;  // a run of one attribute, the cursor's cell on its own
            while (!cursor && end < pc::screenCols && cellAt(machine, row, end).attribute == attribute &&
                   !(bar.shown && row == machine.video.cursorRow() && end == machine.video.cursorCol()))
                ++end;
            std::string style = std::string("color:") + foreground(attribute) + ";background:" + background(attribute);
            if (cursor) {  // the cursor's scan lines drawn in the text's colour
                // These are percentages of the cell height: 0.75 and 0.25 give a band from 75% to
                // 100%.
                const int top = static_cast<int>(bar.top * 100),
                          bottom = static_cast<int>((bar.top + bar.height) * 100);
                // --bg holds the plain background, so the cursor animation can turn the band off
                // for half of each second.
                style += ";--bg:" + std::string(background(attribute)) + ";background:linear-gradient(" +
                         background(attribute) + " " + std::to_string(top) + "%," + foreground(attribute) + " " +
                         std::to_string(top) + "%," + foreground(attribute) + " " + std::to_string(bottom) + "%," +
                         background(attribute) + " " + std::to_string(bottom) + "%)";
            }
            html += std::string("<span") +
                    (cursor              ? " class=\"cursor\""
                     : blinks(attribute) ? " class=\"blink\""
                                         : "") +
                    " style=\"" + style + "\">";
            for (int i = col; i < end; ++i) html += escaped(cellAt(machine, row, i).character);
            html += "</span>";
            col = end;
        }
        // Rows end with a newline inside the pre, which keeps them on separate lines.
        html += "\n";
    }
    return html + "</pre></body></html>\n";
}

std::string screenText(const pc::Pc& machine) {
    std::string text;
    for (int row = 0; row < pc::screenRows; ++row) {
        for (int col = 0; col < pc::screenCols; ++col)
            text += pc::utf8(pc::cp437Glyph(cellAt(machine, row, col).character));
        text += "\n";
    }
    return text;
}

void writeScreenshot(const pc::Pc& machine, const std::filesystem::path& path) {
    const std::string kind = path.extension().string();
    // Any other extension throws from inside the choice, before the file is opened.
    const std::string picture = kind == ".svg"    ? screenSvg(machine)
                                : kind == ".html" ? screenHtml(machine)
                                : kind == ".txt"
                                    ? screenText(machine)
                                    : throw std::invalid_argument("--screenshot: name a .svg, .html or .txt file");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out && std::fwrite(picture.data(), 1, picture.size(), out) == picture.size();
    // A failed open, a short write or a failed close all report the same error; the file is closed
    // whenever it was opened.
    if (!(out && std::fclose(out) == 0 && written))
        throw std::invalid_argument("--screenshot: cannot write " + path.string());
}

}  // namespace headless
