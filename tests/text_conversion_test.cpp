// Import (the flow engine) and export, on a 30-column window with the default ruler.
#include <gtest/gtest.h>

#include "support.h"
#include "text/text_conversion.h"

namespace {

using Lines = std::vector<std::string>;

struct Case {
    const char* name;
    std::string host;
    int flowOption;
    Lines lines;
    std::string exported;  // what filing gives back, when it differs from host
};

const std::string words13 = "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm";

const Case cases[] = {
    {"two lines", "abcde\r\nfghij\r\n", 0, {"abcde", "fghij"}, ""},
    {"long line cut without wrap",
     std::string(34, 'x') + "\r\n",
     0,
     {std::string(30, 'x'), "xxxx"},
     std::string(30, 'x') + "\r\nxxxx\r\n"},
    {"words wrapped",
     words13 + "\r\n",
     1,
     {"aaa bbb ccc ddd eee fff ggg", "hhh iii jjj kkk lll mmm"},
     "aaa bbb ccc ddd eee fff ggg\r\nhhh iii jjj kkk lll mmm\r\n"},
    {"words cut without wrap",
     words13 + "\r\n",
     0,
     {"aaa bbb ccc ddd eee fff ggg hh", "h iii jjj kkk lll mmm"},
     "aaa bbb ccc ddd eee fff ggg hh\r\nh iii jjj kkk lll mmm\r\n"},
    {"paragraph lines joined",
     "one two\r\nthree\r\n\r\nfour\r\n\r\n\r\nfive\r\n",
     1,
     {"one two three", "", "four", "", "", "five"},
     "one two three\r\n\r\nfour\r\n\r\n\r\nfive\r\n"},
    {"blank runs shrink with wrap", "  a   b  \r\n", 1, {"a b"}, "a b\r\n"},
    {"blanks kept without wrap", "  a   b  \r\n", 0, {"  a   b"}, "  a   b\r\n"},
    {"a line of 29 is not joined", std::string(29, 'y') + "\r\nzz\r\n", 1, {std::string(29, 'y'), "zz"}, ""},
    {"LF alone never joins", "ab\ncd\n", 1, {"ab", "cd"}, "ab\r\ncd\r\n"},
    {"tab to the first stop", "\tx\r\n", 1, {"    x"}, "    x\r\n"},
    {"tab to the last stop fills the line",
     std::string(27, 'q') + "\tr\r\n",
     0,
     {std::string(27, 'q'), "r"},
     std::string(27, 'q') + "\r\nr\r\n"},
    {"user mark on its own line", "a\r\n\x0C\x07\r\nb\r\n", 0, {"a", "\x0C.... USER PAGE ....", "", "b"}, ""},
    {"lone form feeds vanish",
     "a\x0C\x0C\r\n\x0C\x0C\x07\r\n",
     0,
     {"a", "\x0C.... USER PAGE ....", ""},
     "a\r\n\x0C\x07\r\n"},
    {"user mark after characters",
     "ab\x0C\x07"
     "cd\r\n",
     0,
     {"ab\x0C.... USER PAGE ....", "cd"},
     "ab\x0C\x07\r\ncd\r\n"},
    {"NUL ends the text", std::string("ab\r\ncd\0ef\r\n", 11), 0, {"ab", "cd"}, "ab\r\ncd\r\n"},
    {"CR alone ends a line", "ab\rcd\r", 0, {"ab", "cd"}, "ab\r\ncd\r\n"},
};

// The one rule of how a prepared record is filed, which the export and the
// host's rebuild both follow.
TEST(TextConversion, HowAPreparedRecordIsFiled) {
    const struct {
        std::string prepared;
        text::RecordKind kind;
        std::string filed;
    } cases[] = {
        {"abc   ", text::RecordKind::line, "abc\r\n"},       {"      ", text::RecordKind::line, "\r\n"},
        {"\f\a    ", text::RecordKind::userMark, "\f\a"},    {"\f     ", text::RecordKind::automaticMark, "\f"},
        {"\f\a  x ", text::RecordKind::line, "\f\a  x\r\n"},  // a form feed typed before text
        {"\fx    ", text::RecordKind::line, "\fx\r\n"},      {" \f    ", text::RecordKind::line, " \f\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::filingOf(c.prepared).kind, c.kind) << c.prepared;
        EXPECT_EQ(text::filedRecord(c.prepared), c.filed) << c.prepared;
    }
}

TEST(TextConversion, ImportAndExport) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SessionBench bench(c.host, 30, 23, static_cast<std::uint16_t>(c.flowOption));
        EXPECT_EQ(bench.lines(), c.lines);
        EXPECT_EQ(bench.exported(), c.exported.empty() ? c.host : c.exported);
    }
}

TEST(TextConversion, EmptyTextGivesOneBlankLineInEnterMode) {
    test::SessionBench bench("", 30);
    EXPECT_EQ(bench.lines(), Lines{""});
    EXPECT_EQ(bench.s.enterMode, 1);
    EXPECT_EQ(bench.exported(), "\r\n");
}

TEST(TextConversion, AutomaticMarkExportsAsALoneFormFeed) {
    test::SessionBench bench("a\r\nb\r\n", 30);
    const std::string mark = "\x0C.... AUTO PAGE ....";
    std::copy(mark.begin(), mark.end(), &bench.s.at(static_cast<std::uint16_t>(bench.s.textBase + 2 * 30)));
    EXPECT_EQ(bench.exported(), "a\r\n\x0C");
}

TEST(TextConversion, TypedFormFeedKeepsTheCharactersAfterIt) {
    test::SessionBench bench(
        "abc def\r\n\x0C"
        "xy\r\n",
        30);
    bench.s.at(static_cast<std::uint16_t>(bench.s.textBase + 30 + 3)) = 0x0C;  // typed over the blank
    bench.s.at(static_cast<std::uint16_t>(bench.s.textBase + 60)) = 0x0C;      // a typed one starting a line
    EXPECT_EQ(bench.exported(),
              "abc\x0C"
              "def\r\n\x0C"
              "y\r\n");
}

}  // namespace

namespace {

// The reformat flows lines between narrower margins: a tab never jumps back over
// the line's text, and one whose stop lies past the right margin ends the line.
TEST(TextConversion, TabsBetweenIndentedMargins) {
    struct Case {
        std::string stream, first, second;
    };
    for (const Case& c : {Case{"abcdefghijkl\tz", "    abcdefghijkl   z", ""},
                          {"abcdefghijklmnop\tz", "    abcdefghijklmnop", "    z"}}) {
        SCOPED_TRACE(c.stream);
        test::SessionBench bench("", 30);
        editor::Session& s = bench.s;
        s.leftMargin = 4;
        s.rightMargin = 20;
        s.marginIndent = 4;
        s.marginTail = 9;
        s.marginWidth = 17;
        s.wrapMode = 1;
        const auto source = static_cast<std::uint16_t>(s.scratchBase - c.stream.size());
        for (std::size_t i = 0; i < c.stream.size(); ++i)
            s.at(static_cast<std::uint16_t>(source + i)) = static_cast<std::uint8_t>(c.stream[i]);
        s.at(s.scratchBase) = 0;
        s.flowSource = source;
        s.flowSourceEnd = s.scratchBase;
        s.flowRecord = static_cast<std::uint16_t>(s.textBase + 30);
        s.flowStop = static_cast<std::uint16_t>(s.textBase + 30 * 10);
        text::flowText(s);
        auto line = [&](int n) {
            std::string text(reinterpret_cast<const char*>(&s.at(static_cast<std::uint16_t>(s.textBase + 30 * n))), 30);
            return text.erase(text.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(line(2), c.first);
        if (!c.second.empty()) { EXPECT_EQ(line(3), c.second); }
    }
}

}  // namespace

namespace {

// A 30-column window inside a border, where the margins are the window's edges.
test::Run filedIn30(const std::string& file, const std::string& keys) {
    return test::runEditor({file, "Esc " + keys + " F9", test::optionWord(), test::corner(1, 1), test::corner(25, 32)});
}

// A form feed followed by nothing but blanks, or by the mark text cut at the
// record's end, is filed as a page mark; followed by other text it is a character.
TEST(TextConversion, TypedFormFeedsAtFiling) {
    struct Case {
        std::string keys, filed;
    };
    for (const Case& c : {Case{"Ctrl-L",
                               "a\r\n\x0C\x07"
                               "b\r\n"},
                          {"\"xy\" Ctrl-L", "a\r\nxy\x0C\x07\r\nb\r\n"},
                          {"\"ab\" Ctrl-L \"cd\"",
                           "a\r\nab\x0C"
                           "cd\r\nb\r\n"},
                          {"\"end\" Ctrl-L \".\"", "a\r\nend\x0C.\r\nb\r\n"}}) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(filedIn30("a\r\n\r\nb\r\n", "Down Alt-G " + c.keys).text(), c.filed);
    }
}

TEST(TextConversion, PageMarksSurviveFilingAndLoadingAgain) {
    // A form feed typed alone on a line comes back as a user mark, and stays one.
    const std::string once = filedIn30("a\r\n\r\nb\r\n", "Down Alt-G Ctrl-L").text();
    test::SessionBench reloaded(once, 30);
    EXPECT_EQ(reloaded.lines(), (Lines{"a", "\x0C.... USER PAGE ....", "b"}));
    EXPECT_EQ(filedIn30(once, "").text(), once);

    // A mark after 27 characters keeps two bytes of its text in its record.
    const std::string cut = std::string(27, 'x') + "\x0C\x07\r\nnext\r\n";
    test::SessionBench loaded(cut, 30);
    const std::string markLine = std::string(27, 'x') + "\x0C..";
    ASSERT_EQ(loaded.line(1), markLine);
    const std::string filed = filedIn30(cut, "").text();
    EXPECT_EQ(filed.substr(0, 31), std::string(27, 'x') + "\x0C\x07\r\n");
    test::SessionBench again(filed, 30);
    EXPECT_EQ(again.line(1), markLine);
    EXPECT_EQ(again.lines().back(), "next");
}

// A tab always moves to a stop after the next write position, so that at least
// one blank separates the text before it from the text after it.
TEST(TextConversion, TabNeverGluesWords) {
    struct Case {
        int width;
        std::string host, line;
    };
    const std::string x73(73, 'x');
    for (const Case& c : {Case{30, "abc\tZ", "abc Z"},
                          {30, "abcd\tZ", "abcd     Z"},
                          {30, "abcde\tZ", "abcde    Z"},
                          {30, "_LIMITS_H\t1", "_LIMITS_H     1"},
                          {30, "\t\tZ", "         Z"},
                          {78, x73 + "\tZ", x73 + " Z"},
                          {78, x73 + "x\tZ", x73 + "x Z"},
                          {78, x73 + "xx\tZ", x73 + "xx Z"}}) {
        SCOPED_TRACE(c.host);
        test::SessionBench bench(c.host + "\r\n", c.width);
        EXPECT_EQ(bench.lines().front(), c.line);
    }
}

}  // namespace
