// Cost of turning one picture of the editor's screen into terminal bytes: a
// new page of text (PgDn) and a character typed at a line's end, with the
// column shown on the status row.
#include <benchmark/benchmark.h>

#include <random>

#include "terminal/screen_output.h"

namespace {

constexpr int rows = 25, cols = 80;

terminal::Cell& at(terminal::Picture& p, int r, int c) { return p.cells[static_cast<std::size_t>(r * cols + c)]; }

// A bordered page of prose lines, a reversed status row at the bottom.
terminal::Picture page(std::mt19937& rng) {
    terminal::Picture p{rows, cols, std::vector<terminal::Cell>(rows * cols)};
    for (int r = 0; r < rows; ++r) at(p, r, 0) = at(p, r, cols - 1) = {0xBA, 0x07};
    for (int r = 1; r < rows - 2; ++r)
        for (int c = 1; c <= 70; ++c)
            at(p, r, c).character =
                std::uniform_int_distribution<int>(0, 5)(rng) ? static_cast<std::uint8_t>('a' + rng() % 26) : ' ';
    for (int c = 1; c < cols - 1; ++c) at(p, rows - 2, c) = {' ', 0x70};
    return p;
}

struct Renderer {
    terminal::TerminalAbilities abilities;
    terminal::TerminalGlyphs glyphs{abilities};
    terminal::ScreenOutput output{abilities, glyphs};
    std::string bytes;
    Renderer() {
        abilities.colours = 256;
        abilities.insertChars = abilities.deleteChars = abilities.repeatChar = abilities.eraseChars = true;
        output.cleared(rows, cols);
    }
    void draw(const terminal::Picture& p) {
        bytes.clear();
        output.draw(p, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
};

void BM_DrawNewPage(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<terminal::Picture> pages;
    for (int i = 0; i < 8; ++i) pages.push_back(page(rng));
    Renderer renderer;
    std::size_t next = 0;
    for (auto _ : state) renderer.draw(pages[next++ % pages.size()]);
}
BENCHMARK(BM_DrawNewPage);

void BM_DrawTypedAtLineEnd(benchmark::State& state) {
    std::mt19937 rng(2);
    terminal::Picture p = page(rng);
    Renderer renderer;
    renderer.draw(p);
    int col = 1;
    for (auto _ : state) {
        at(p, 5, col) = {static_cast<std::uint8_t>('a' + col % 26), 0x07};
        at(p, rows - 2, 70) = {static_cast<std::uint8_t>('0' + col % 10), 0x70};
        p.cursorRow = 5;
        p.cursorCol = col + 1;
        renderer.draw(p);
        if (++col == cols - 2) {
            col = 1;
            for (int c = 1; c < cols - 1; ++c) at(p, 5, c) = {' ', 0x07};
        }
    }
}
BENCHMARK(BM_DrawTypedAtLineEnd);

}  // namespace
