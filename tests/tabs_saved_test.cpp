// A tab is saved as the editor showed it: `ched FILE`'s ready start run
// headless, its tabs given as blanks to the stops of the tab width, keys
// typed at and around them, and the saved file loaded again must show every
// line exactly as the editor filed it, blank for blank (the oracle), while
// every line the keys never reached comes back byte for byte.
#include <gtest/gtest.h>

#include "saved_checks/untouched_lines.h"
#include "startup/result_status.h"
#include "support.h"

namespace {

// The lines of the file: a tab on the first column, on columns 7, 8 and 9,
// and after text, and two tabs in a row.
const std::string file = "\tab\nabcdef\tx\nabcdefg\ty\nabcdefgh\tz\nab\tcd\tef\n\t\tq\n";
constexpr int lines = 6;

struct Saved {
    std::string bytes;
    std::optional<std::string> notAsShown;  // the first line that does not load as the editor showed it
    std::optional<std::string> untouchedLost;
};

Saved savedAfter(const std::string& text, const std::string& keys, int tabWidth, bool insert = true) {
    const test::HeadlessEdit e(text, test::readyStartKeys(tabWidth, insert) + " " + keys, test::optionWord({.flow = 2}),
                               true, true, tabWidth);
    EXPECT_TRUE(e.run.result && startup::ResultStatus(e.run.result->status).filed()) << keys;
    const std::string bytes = e.saved();
    const origins::OriginShadow& shadow = e.session.shadow();
    return {bytes, e.notAsFiled(bytes),
            saved_checks::missingUntouchedLine(
                bytes, saved_checks::untouchedLines(text, e.staged, shadow.loadedImage(), shadow.lastImage()))};
}

std::string times(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += " " + key;
    return keys;
}

// Every editing key at the columns around the tabs of every line, in both
// modes and at three widths (at eight undone and redone too): saved as shown,
// the other lines kept.
TEST(TabsSaved, EveryKeyAroundATabIsSavedAsShown) {
    const char* edits[] = {"\"Z\"", "Del", "Backspace", "Enter", "\"Z\" Backspace", "Del Del"};
    const char* afterwards[] = {"", " Ctrl-Z", " Ctrl-Z Ctrl-Y"};
    for (const int width : {2, 4, 8})
        for (const bool insert : {true, false})
            for (int line = 0; line < lines; ++line)
                for (int col = 0; col < 10; ++col)
                    for (const char* key : edits)
                        for (const char* after : afterwards) {
                            if (width != 8 && *after) continue;
                            const std::string keys =
                                "Ctrl-Home" + times("Down", line) + " Home" + times("Right", col) + " " + key + after;
                            const Saved saved = savedAfter(file, keys, width, insert);
                            SCOPED_TRACE(keys + " at width " + std::to_string(width) +
                                         (insert ? ", inserting" : ", typing over"));
                            EXPECT_EQ(saved.notAsShown, std::nullopt) << testing::PrintToString(saved.bytes);
                            EXPECT_EQ(saved.untouchedLost, std::nullopt);
                        }
}

// The cases users met, with what is saved: a tab stays a tab only where it
// still shows as the blanks up to its stop, and is the blanks shown otherwise;
// what is left of a tab at a line's end is no text.
TEST(TabsSaved, ATouchedTabIsWhatTheScreenShowed) {
    struct Case {
        std::string what, file, keys, saved;
        bool insert = true;
        int width = 8;
    };
    const Case cases[] = {
        {"typed inside a tab's blanks", "ab\tcd\n", "Right*4 \"Z\"", "ab  Z    cd\n"},
        {"the same, typing over", "ab\tcd\n", "Right*4 \"Z\"", "ab  Z\tcd\n", false},
        {"Del on a tab's first blank", "\tab\n", "Del", "       ab\n"},
        {"the same at width 4", "\tab\n", "Del", "   ab\n", true, 4},
        {"Enter inside a tab's blanks", "\tab\n", "Right*3 Enter", "\n     ab\n"},
        {"typed before a tab", "ab\tcd\n", "Right \"Z\"", "aZb      cd\n"},
        {"Backspace before a tab", "abc\tcd\n", "Right*2 Backspace", "ac     cd\n"},
        {"typed over the blank before the text", "\tab\n", "Right*7 \"Z\"", "       Zab\n", false},
        {"a tab untouched before a typed character", "\tab\n", "End \"!\"", "\tab!\n"},
        {"lines joined by a reformat", "\treturn result\n\t\t? 1 : 0;\n", "Alt-L Down Alt-L Alt-R",
         "return result ? 1 : 0;\n"},
    };
    for (const Case& c : cases) {
        const Saved saved = savedAfter(c.file, "Ctrl-Home Home " + c.keys, c.width, c.insert);
        EXPECT_EQ(saved.bytes, c.saved) << c.what;
        EXPECT_EQ(saved.notAsShown, std::nullopt) << c.what;
    }
}

}  // namespace
