// The console layer checked cell by cell in video memory.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/key_words.h"
#include "support.h"

namespace {

struct Screen {
    // Declared before con so the machine is built first, as con's initializer takes a reference to
    // it.
    std::unique_ptr<pc::Pc> machine;
    console::Console con;
    explicit Screen(bool mono = false) : machine(std::make_unique<pc::Pc>(mono)), con(*machine) { con.initVideo(); }
    std::string row(int r, int from, int n) const { return test::screenRow(*machine, r).substr(from, n); }
    // Writes the row number's digit across columns 0..9 of rows 0..9.
    void fillDigits() {
        for (int r = 0; r < 10; ++r) con.writeCells(r, 0, static_cast<std::uint8_t>('0' + r), 0x07, 10);
    }
    // Column 0 of rows from..to inclusive: after fillDigits each digit names the row that now sits
    // there, and a blank marks a cleared row.
    std::string column0(int from, int to) const {
        std::string c;
        for (int r = from; r <= to; ++r) c += test::screenRow(*machine, r)[0];
        return c;
    }
};

TEST(Console, BorderAroundTheSmallestWindow) {
    Screen s;
    // Corners at row 2, column 3 and row 7, column 22: 20 columns wide, so 18 fill cells and four
    // inner rows.
    console::BRDR(s.con, 2, 3, 7, 22, 0x1E);
    EXPECT_EQ(s.row(2, 3, 20), "\xC9" + std::string(18, '\xCD') + "\xBB");
    EXPECT_EQ(s.row(7, 3, 20), "\xC8" + std::string(18, '\xCD') + "\xBC");
    for (int r = 3; r <= 6; ++r) EXPECT_EQ(s.row(r, 3, 20), "\xBA" + std::string(18, ' ') + "\xBA");
    // The inside is blanked in the border's attribute too, not only the frame.
    EXPECT_EQ(test::screenAttr(*s.machine, 4, 10), 0x1E);
    // Row 1 above and the attribute of row 8 below show that nothing outside the corners was
    // touched.
    EXPECT_EQ(s.row(1, 3, 20), std::string(20, ' '));
    EXPECT_EQ(test::screenAttr(*s.machine, 8, 3), 0x07);
}

TEST(Console, ScrollTextModes) {
    struct Case {
        int mode, count, current;
        std::string rows;  // column 0 of rows 0..9 afterwards; the text rows are 2..7
    };
    // With rows 2..7 as the area and row 4 current, modes 0 and 1 shift the whole area up or down
    // one, 2 and 3 only current to bottom, 4 and 5 only top to current, each blanking the row left
    // open. Count 0 from row 5 blanks rows 5..7, and count 6 blanks all six.
    for (const Case& c : {Case{0, 1, 4, "0134567 89"},
                          {1, 1, 4, "01 2345689"},
                          {2, 1, 4, "0123567 89"},
                          {3, 1, 4, "0123 45689"},
                          {4, 1, 4, "0134 56789"},
                          {5, 1, 4, "01 2356789"},
                          {2, 1, 7, "0123456 89"},
                          {2, 0, 5, "01234   89"},
                          {0, 6, 4, "01      89"}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.count) + "/" + std::to_string(c.current));
        Screen s;
        s.fillDigits();
        s.con.setTextArea(2, 0, 7, 9);
        s.con.scrollText(c.mode, c.count, c.current, 0x07);
        EXPECT_EQ(s.column0(0, 9), c.rows.substr(0, 10));
    }
}

TEST(Console, PutRowDirectStopsAtNul) {
    Screen s;
    const std::uint8_t text[] = {'a', 'b', 0, 'c'};
    // A NUL before the count returns 0; its cell at column 7 is blanked in the new attribute,
    // while column 8 is left alone.
    EXPECT_EQ(s.con.putRowDirect(3, 5, text, 0x1F, 4), 0);
    EXPECT_EQ(s.row(3, 5, 4), "ab  ");
    EXPECT_EQ(test::screenAttr(*s.machine, 3, 7), 0x1F);
    EXPECT_EQ(test::screenAttr(*s.machine, 3, 8), 0x07);  // untouched after the NUL
    EXPECT_EQ(s.machine->stats.retraceWaits, 2u);         // no wait for the NUL's blank
    // When the count runs out before any NUL, the last character written comes back.
    EXPECT_EQ(s.con.putRowDirect(4, 0, text, 0x1F, 2), 'b');
}

TEST(Console, CursorShapesFollowTheAdapter) {
    for (bool mono : {false, true}) {
        Screen s(mono);
        s.con.normalCursor();
        EXPECT_EQ(s.machine->video.cursorShape(), mono ? 0x0B0C : 0x0607);
        // Hiding then showing brings back the insert shape, not the normal one.
        s.con.insertCursor();
        s.con.hideCursor();
        EXPECT_EQ(s.machine->video.cursorShape(), 0x2000);
        s.con.showCursor();
        EXPECT_EQ(s.machine->video.cursorShape(), mono ? 0x0409 : 0x0307);
    }
}

// Always reports a key ready and always yields f4, so waitKey returns at once.
class KeyQueue : public pc::KeySource {
public:
    bool keyWaiting() override { return true; }
    std::uint16_t readKey() override { return console::keys::f4; }
};

TEST(Console, WaitKeyReturnsTheKeyWord) {
    Screen s;
    KeyQueue keys;
    s.machine->keyboard.attach(&keys);
    EXPECT_EQ(s.con.waitKey(), console::keys::f4);
}

}  // namespace
