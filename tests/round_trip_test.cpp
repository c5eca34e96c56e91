// Lines the user did not edit come back byte for byte: the host side of
// `ched FILE` run headless (staging, the editor with a key script, restoring).
#include <gtest/gtest.h>

#include "files/round_trip.h"
#include "files/text_form.h"
#include "files/unedited_filing.h"
#include "support.h"

namespace {

// The file's bytes after the editor has run the keys on it and filed it.
std::string edited(const std::string& file, const std::string& keys, std::uint16_t optionWord = 0x0700) {
    const app::StagedText staged = app::stageText("f", file, true, app::Encoding::automatic, std::nullopt, true);
    const test::Run run = test::runEditor({staged.bytes, keys + " F9", optionWord});
    EXPECT_EQ(run.status() % 100, 1) << keys;
    app::UneditedFiling unedited(host::sessionArgsFor(optionWord, {0, 0, 24, 79}));
    return app::RoundTrip(file, staged, unedited).restore(run.text());
}

TEST(RoundTrip, UneditedFilesComeBackByteForByte) {
    const std::string cases[] = {
        "all:\n\tcc -o x x.c\n\t@echo done   \n",       // tabs and trailing blanks
        "a\rb\r\nc\nno final line end",                   // every line end, none at the end
        "x\n" + std::string(200, '0') + "\n(closing)\n",  // a line longer than the window
        "page\n\f\nnext\n\f\x07\nafter\n",               // form feeds, a user page mark
        "text\r\n\x1A",                                   // ^Z at the end
        "x\n" + std::string(130, '\x1A'),                 // more ^Z than the editor drops
        "caf\xC3\xA9 \xE2\x94\x80 \xC2\xBD\n",            // UTF-8 that code page 437 holds
        "",                                               // empty
        "\n\n\n",                                         // empty lines only
        "cat <<-EOF\n\tindented\n\tEOF\n",
    };
    for (const std::string& file : cases) {
        SCOPED_TRACE(testing::PrintToString(file));
        EXPECT_EQ(edited(file, "Esc"), file);
    }
    // Flowed: a user page mark files with no line end, so it goes with the line after it.
    for (const std::string file : {"one two\nthree\n\nfour\n", "page\n\f\nnext\n\f\x07\nA;X\n", "a\n\f\x07\n\f\x07\nb"}) {
        SCOPED_TRACE(testing::PrintToString(file));
        EXPECT_EQ(edited(file, "Esc", 0x0708), file);
    }
}

TEST(RoundTrip, OnlyEditedLinesChange) {
    const std::string make = "# build\nall: x\n\tcc -o x x.c   \n\t@echo " + std::string(90, '=') + "\nclean:\n\trm -f x\n";
    struct Case {
        std::string name, file, keys, result;
    };
    for (const Case& c : {
             Case{"change a line in the middle", make, "Esc Down*5 End \"s\"",
                  "# build\nall: x\n\tcc -o x x.c   \n\t@echo " + std::string(90, '=') + "\nclean:s\n\trm -f x\n"},
             {"delete a line", make, "Esc Down F5", "# build\n\tcc -o x x.c   \n\t@echo " + std::string(90, '=') + "\nclean:\n\trm -f x\n"},
             {"insert a line", make, "Esc Alt-I \"new\"",
              "# build\n    new\nall: x\n\tcc -o x x.c   \n\t@echo " + std::string(90, '=') + "\nclean:\n\trm -f x\n"},
             {"type a paragraph after the last line", "a\r\nb\r\n", "Esc Down Alt-I \"one two\"", "a\r\nb\r\n    one two\r\n"},
             {"a last line without line end stays so", "    a\n    b", "Esc Down End \"!\"", "    a\n    b!"},
             {"new lines after a last line without line end", "a\nb", "Esc Down Alt-I \"c\"", "a\nb\n    c"},
             {"an edit inside a long line files it as shown", "x\n" + std::string(100, '0') + "\ny\n", "Esc Down Home \"1\"",
              "x\n00001" + std::string(73, '0') + "\n" + std::string(22, '0') + "\ny\n"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edited(c.file, c.keys), c.result);
    }
}

}  // namespace
