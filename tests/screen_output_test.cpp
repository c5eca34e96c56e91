// The terminal output: whatever pictures follow one another, a model of the
// terminal that takes the bytes ends up showing each picture exactly, glyphs,
// colours and cursor; and the common changes cost few bytes.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "pc/cp437.h"
#include "terminal/emulated_rows.h"
#include "terminal/screen_output.h"

namespace {

// What a terminal cell shows: its text and the SGR state it was written with.
struct Shown {
    std::string glyph = " ";
    std::vector<int> sgr;  // bold 1, underline 4, blink 5, reverse 7, colours 30.., 40.., 90..
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
    *out << testing::PrintToString(s.glyph) << " sgr";
    for (int v : s.sgr) *out << ' ' << v;
}

// An xterm as far as the output uses it: cursor moves, SGR, ICH, DCH, ECH, EL, REP, autowrap.
class TerminalModel {
public:
    TerminalModel(int rows, int cols) : rows_(rows), cols_(cols), grid_(static_cast<std::size_t>(rows * cols)) {}
    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
    }
    const Shown& at(int r, int c) const { return grid_[static_cast<std::size_t>(r * cols_ + c)]; }
    int row = 0, col = 0;

private:
    std::size_t step(const std::string& b, std::size_t i) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c == 0x1B && (b[i + 1] == '7' || b[i + 1] == '8')) return saveOrRestore(b[i + 1] == '7'), i + 2;
        if (c == 0x1B) return csi(b, i);
        if (c == '\r') col = 0, wrap_ = false;
        if (c == '\n') row = std::min(row + 1, rows_ - 1), wrap_ = false;
        if (c == '\b') col = std::max(col - 1, 0), wrap_ = false;
        if (c < 0x20) return i + 1;
        std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        print(b.substr(i, n));
        return i + n;
    }
    // DEC's save and restore: the position, the attributes and a pending wrap.
    void saveOrRestore(bool save) {
        if (save) {
            saved_ = {row, col, sgr_, wrap_};
        } else {
            std::tie(row, col, sgr_, wrap_) = saved_;
        }
    }
    void print(const std::string& glyph) {
        if (wrap_) col = 0, row = std::min(row + 1, rows_ - 1), wrap_ = false;
        grid_[static_cast<std::size_t>(row * cols_ + col)] = {glyph, sgr_};
        last_ = glyph;
        if (col == cols_ - 1) {
            wrap_ = true;
        } else {
            ++col;
        }
    }
    std::size_t csi(const std::string& b, std::size_t i) {
        std::size_t j = i + 2;
        std::vector<int> p{0};
        for (; b[j] >= '0' && b[j] <= ';'; ++j) {
            if (b[j] == ';')
                p.push_back(0);
            else
                p.back() = p.back() * 10 + (b[j] - '0');
        }
        const char f = b[j];
        const int n = std::max(p[0], 1);
        Shown* line = &grid_[static_cast<std::size_t>(row * cols_)];
        if (f != 'm') wrap_ = false;
        switch (f) {
        case 'H': row = n - 1, col = (p.size() > 1 ? std::max(p[1], 1) : 1) - 1; break;
        case 'A': row -= n; break;
        case 'B': row += n; break;
        case 'C': col = std::min(col + n, cols_ - 1); break;
        case 'D': col -= n; break;
        case '@':
            std::copy_backward(line + col, line + cols_ - n, line + cols_);
            std::fill(line + col, line + col + n, Shown{" ", sgr_});
            break;
        case 'P':
            std::copy(line + col + n, line + cols_, line + col);
            std::fill(line + cols_ - n, line + cols_, Shown{" ", sgr_});
            break;
        case 'X': std::fill(line + col, line + std::min(col + n, cols_), Shown{" ", sgr_}); break;
        case 'K': std::fill(line + col, line + cols_, Shown{" ", sgr_}); break;
        case 'b':
            for (int k = 0; k < n; ++k) print(last_);
            break;
        case 'm':
            for (int v : p) setGraphics(v);
            std::sort(sgr_.begin(), sgr_.end());
            break;
        default: break;
        }
        return j + 1;
    }
    // A colour replaces the colour it sets; 0 takes everything away.
    void setGraphics(int v) {
        if (v == 0) return sgr_.clear();
        auto sameKind = [v](int w) {
            auto kind = [](int x) {
                return (x >= 30 && x <= 37) || (x >= 90 && x <= 97) ? 1 : x >= 40 && x <= 47 ? 2 : 10 + x;
            };
            return kind(w) == kind(v);
        };
        std::erase_if(sgr_, sameKind);
        sgr_.push_back(v);
    }
    int rows_, cols_;
    std::vector<Shown> grid_;
    std::vector<int> sgr_;
    bool wrap_ = false;
    std::string last_ = " ";
    std::tuple<int, int, std::vector<int>, bool> saved_{0, 0, {}, false};
};

// How a PC attribute is to look in a 16-colour terminal.
std::vector<int> expectedSgr(std::uint8_t a) {
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::vector<int> s;
    const int fg = a & 0x0F, bg = (a >> 4) & 7;
    if (a & 0x80) s.insert(s.end(), {4, 5});
    if ((fg & 7) == 7 && bg == 0) {
        if (fg & 8) s.push_back(1);
    } else if (fg == 0 && bg == 7) {
        s.push_back(7);
    } else {
        s.push_back(fg < 8 ? 30 + ansi[fg] : 90 + ansi[fg & 7]);
        s.push_back(40 + ansi[bg]);
    }
    std::sort(s.begin(), s.end());
    return s;
}

terminal::TerminalAbilities xterm() {
    terminal::TerminalAbilities a;
    a.colours = 16;
    a.insertChars = a.deleteChars = a.repeatChar = a.eraseChars = true;
    a.saveCursor =
        "\x1b"
        "7";
    a.restoreCursor =
        "\x1b"
        "8";
    return a;
}

struct Fixture {
    terminal::TerminalAbilities abilities;
    terminal::TerminalGlyphs glyphs{abilities};
    terminal::ScreenOutput output{abilities, glyphs};
    TerminalModel terminal{25, 80};
    explicit Fixture(const terminal::TerminalAbilities& a = xterm()) : abilities(a) { output.cleared(25, 80); }
    std::size_t draw(const terminal::Picture& picture) {
        std::string bytes;
        output.draw(picture, bytes);
        terminal.feed(bytes);
        return bytes.size();
    }
    void expectShows(const terminal::Picture& picture) {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                const terminal::Cell& cell = picture.cells[static_cast<std::size_t>(r * 80 + c)];
                const Shown want{pc::utf8(cell.character), expectedSgr(cell.attribute)};
                ASSERT_EQ(terminal.at(r, c), want) << r << "," << c;
            }
        EXPECT_EQ(terminal.row, picture.cursorRow);
        EXPECT_EQ(terminal.col, picture.cursorCol);
    }
};

terminal::Picture blankPicture() { return {25, 80, std::vector<terminal::Cell>(2000)}; }

// A bordered text screen: the border, lines of words, a reversed command row.
terminal::Picture editorLike(std::mt19937& rng) {
    terminal::Picture p = blankPicture();
    auto at = [&](int r, int c) -> terminal::Cell& { return p.cells[static_cast<std::size_t>(r * 80 + c)]; };
    for (int r = 0; r < 25; ++r) at(r, 0) = at(r, 79) = {U'║', 0x07};
    for (int r = 1; r < 22; ++r) {
        const int length = std::uniform_int_distribution<int>(0, 78)(rng);
        for (int c = 1; c <= length; ++c)
            at(r, c) = {std::uniform_int_distribution<int>(0, 4)(rng) ? U'a' + static_cast<char32_t>(c % 7) : U' ',
                        0x07};
    }
    for (int c = 1; c < 79; ++c) at(22, c) = {' ', 0x70};
    return p;
}

terminal::TerminalAbilities withoutCursorSave() {
    terminal::TerminalAbilities a = xterm();
    a.saveCursor = a.restoreCursor = "";
    return a;
}

class EveryTerminal : public testing::TestWithParam<terminal::TerminalAbilities> {};

TEST_P(EveryTerminal, ShowsEveryPictureExactly) {
    std::mt19937 rng(3);
    Fixture f(GetParam());
    terminal::Picture p = editorLike(rng);
    for (int frame = 0; frame < 300; ++frame) {
        SCOPED_TRACE(frame);
        const int kind = frame % 5;
        if (kind == 0) p = editorLike(rng);  // a new page
        const int r = std::uniform_int_distribution<int>(1, 21)(rng),
                  c = std::uniform_int_distribution<int>(1, 70)(rng);
        auto* row = &p.cells[static_cast<std::size_t>(r * 80)];
        if (kind == 1) std::copy_backward(row + c, row + 78, row + 79), row[c] = {'X', 0x07};  // typed in insert mode
        if (kind == 2) std::copy(row + c + 1, row + 79, row + c), row[78] = {' ', 0x07};       // deleted
        if (kind == 3) {  // any attributes and characters
            for (int i = 0; i < 20; ++i)
                p.cells[std::uniform_int_distribution<std::size_t>(0, 1999)(rng)] = {
                    pc::cp437Glyph(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng))),
                    static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng))};
        }
        p.cursorRow = r;
        p.cursorCol = c;
        f.draw(p);
        f.expectShows(p);
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenOutput, EveryTerminal, testing::Values(xterm(), withoutCursorSave()),
                         [](const auto& info) {
                             return info.param.saveCursor.empty() ? "NoCursorSave" : "CursorSave";
                         });

TEST(ScreenOutput, TypingCostsOnlyTheChangedCellsAndShortMoves) {
    std::mt19937 rng(5);
    Fixture f;
    terminal::Picture p = editorLike(rng);
    p.cursorRow = 3;
    p.cursorCol = 10;
    f.draw(p);
    auto* row = &p.cells[3 * 80];
    std::size_t most = 0;
    for (int c = 10; c < 40; ++c) {  // a character typed, the column shown on the command row
        row[c] = {'x', 0x07};
        p.cells[22 * 80 + 78] = {U'0' + static_cast<char32_t>(c % 10), 0x70};
        p.cursorRow = 3;
        p.cursorCol = c + 1;
        most = std::max(most, f.draw(p));
    }
    EXPECT_LE(most, 18u);                              // the cursor saved and restored around the status digit
    std::copy_backward(row + 20, row + 78, row + 79);  // inserted mid-line: the terminal shifts the row
    row[20] = {'y', 0x07};
    EXPECT_LE(f.draw(p), 30u);
    f.expectShows(p);
}

// The picture takes again only the rows video memory marks as written, and
// the output looks only at the rows the picture marks as changed: a row
// changed behind the marks' back stays as it was, in the picture and on the
// terminal, until it is asked for.
TEST(EmulatedRows, OnlyRowsMarkedWrittenAreTakenAgainAndDrawn) {
    auto machine = std::make_unique<pc::Pc>();
    Fixture f;
    terminal::Picture p = blankPicture();
    const terminal::ScreenPlace place{0, 0, 25, 80};
    auto copy = [&](std::uint32_t alsoRows) {
        p.changedRows.assign(25, false);
        terminal::copyWrittenRows(*machine, p, place, alsoRows, false, staging::CharacterMap{});
    };
    copy(0);
    machine->memory.write16(0xB800, 160 * 5, 0x0741);  // 'A' on row 5, its mark then forgotten
    machine->memory.takeWrittenRows();
    machine->memory.write16(0xB800, 160 * 7 + 2, 0x0742);  // 'B' on row 7
    copy(0);
    EXPECT_EQ(p.cells[7 * 80 + 1].character, 'B');
    EXPECT_EQ(p.cells[5 * 80].character, ' ');
    EXPECT_TRUE(p.changedRows[7]);
    EXPECT_FALSE(p.changedRows[5]);
    f.draw(p);
    f.expectShows(p);
    p.cells[9 * 80].character = 'C';  // changed, but not marked
    f.draw(p);
    EXPECT_EQ(f.terminal.at(9, 0).glyph, " ");
    copy(1u << 5);  // asked for: taken again and drawn
    EXPECT_EQ(p.cells[5 * 80].character, 'A');
    p.changedRows[9] = true;
    f.draw(p);
    f.expectShows(p);
    machine->memory.write16(0xB800, 160 * 7 + 2, 0x0742);  // 'B' written again where it stands
    copy(0);
    EXPECT_FALSE(p.changedRows[7]) << "a row written as it was is not drawn again";
}

}  // namespace
