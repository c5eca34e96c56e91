// Pastes typed into the real editor: the keys are planned from the editor's
// state after a script, then typed after the same script in a second run.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/terminal_links.h"
#include "keyboard/paste_keys.h"
#include "launch/key_script.h"
#include "support.h"

namespace {

struct Modes {
    int insert, wrap, enter, graphic, command, left, right;
    bool operator==(const Modes&) const = default;
};

Modes modesOf(const editor::Session& s) {
    return {s.insertMode, s.wrapMode, s.enterMode, s.graphicMode, s.commandMode, s.leftMargin, s.rightMargin};
}

struct Pasted {
    std::string text;  // as filed; empty when the paste was refused
    std::string refusal;
    bool modesKept = false;
};

Pasted paste(const std::string& file, const std::string& script, const std::string& pasted,
             std::uint16_t bottomRight = test::corner(25, 80)) {
    keyboard::PastePlan plan;
    Modes before{};
    test::runEditor({file, script, test::optionWord(), test::corner(1, 1), bottomRight,
                     [&](const editor::Session& s, editor::Cursor c) {
                         staging::CharacterMap characters(staging::Charset::utf8);
                         plan =
                             keyboard::pasteKeys(app::editorViewOf(s, c), *staging::stagePaste(pasted, characters, 8));
                         before = modesOf(s);
                     }});
    if (!plan.refusal.empty()) return {"", plan.refusal};
    Modes after{};
    const test::Run run =
        test::runEditor({file, script, test::optionWord(), test::corner(1, 1), bottomRight,
                         [&](const editor::Session& s, editor::Cursor) { after = modesOf(s); }, plan.keys});
    EXPECT_EQ(run.status(), 0xFFFF) << "the paste's keys ended the editor";
    std::vector<std::uint16_t> keys = plan.keys;
    keys.push_back(*launch::namedKey("f9"));
    const test::Run filed =
        test::runEditor({file, script, test::optionWord(), test::corner(1, 1), bottomRight, nullptr, keys});
    return {filed.text(), "", after == before};
}

TEST(Paste, LinesGoInBeforeTheCursorLineWhateverTheModes) {
    const std::string file = "one\r\ntwo\r\nthree\r\n";
    const std::string lines = "one\r\na       b\r\nc\r\ntwo\r\nthree\r\n";
    struct Case {
        std::string script, pasted, filed;
    } cases[] = {
        {"esc down", "a\tb\nc\n", lines},                               // overwrite, Enter only moves down
        {"esc down ins alt-w alt-g alt-x", "a\tb\r\nc", lines},         // every mode the other way
        {"esc down f8 \"  L\" enter", "a\tb\rc\n", lines},              // another left margin
        {"esc down", "\xCE\x98\n", "one\r\n\xE9\r\ntwo\r\nthree\r\n"},  // graphic characters
    };
    for (const Case& c : cases) {
        const Pasted p = paste(file, c.script, c.pasted);
        EXPECT_EQ(p.text, c.filed) << c.script;
        EXPECT_TRUE(p.modesKept) << c.script;
    }
}

TEST(Paste, ALineLongerThanTheWindowTakesSeveralLines) {
    const Pasted p = paste("x\r\n", "esc", "abcdefghijklmnopqrstuvwxyz\n", 1020);  // 18 columns of text
    EXPECT_EQ(p.text, "abcdefghijklmnopqr\r\nstuvwxyz\r\nx\r\n");
    EXPECT_TRUE(p.modesKept);
}

TEST(Paste, TextWithoutALineEndIsInsertedAtTheCursor) {
    const Pasted p = paste("one two\r\n", "esc", "xy");
    EXPECT_EQ(p.text, "one xytwo\r\n");
    EXPECT_TRUE(p.modesKept);
}

// Text longer than the room on its row goes in after the line's text typed
// with word wrap, the line staying one (a word wider than a row breaking at
// its edge); inside the line it is refused.
TEST(Paste, WhatDoesNotFitIsRefusedWhole) {
    const std::string full(78, 'f'), word(100, 'w'), words = "some words that go on past the row's edge, " + word;
    EXPECT_NE(paste(full + "\r\n", "esc", "xy").refusal, "");  // inside a full line
    const Pasted after = paste("ab\r\n", "esc End", words);
    EXPECT_EQ(after.refusal, "");
    const auto characters = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
        return text;
    };
    EXPECT_EQ(characters(after.text), characters("ab" + words)) << "in rows word wrap opened, the line's";
    EXPECT_NE(paste("one\r\n", "", "a\nb\n").refusal, "");  // several lines on the command row
}

TEST(Paste, AsManyLinesAsTheBufferHoldsAndNoMore) {
    const std::string file = test::numberedLines(700, "");
    int room = 0;
    test::runEditor(
        {file, "esc", test::optionWord(), test::corner(1, 1), test::corner(25, 80),
         [&](const editor::Session& s, editor::Cursor) { room = (s.textLimit - s.textEnd) / s.lineWidth; }});
    std::string lines;
    for (int i = 0; i < room; ++i) lines += "a\n";
    const Pasted fits = paste(file, "esc", lines);
    EXPECT_EQ(std::count(fits.text.begin(), fits.text.end(), '\n'), 700 + room);
    EXPECT_NE(paste(file, "esc", lines + "a\n").refusal, "");
}

// A paste staged like a file: its lines as typed (a character code page 437
// lacks as the first code given, 0xFD), and each typed byte's pasted
// character in the file's form; refused when the file cannot keep it.
TEST(Paste, IsStagedLikeAFile) {
    using enum staging::Charset;
    struct Case {
        std::string pasted;
        staging::Charset charset;
        std::optional<std::vector<std::string>> lines;  // none: refused
        std::vector<std::string> pieces = {};
    } cases[] = {
        {"a\tb\r\nc\n", utf8, {{"a       b", "c"}}, {"a", "\t", "b", "c"}},
        {"\r\r\n", utf8, {{"", ""}}},                                    // CR, then CR LF: two empty lines
        {"\xE2\x82\xAC", utf8, {{"\xFD"}}, {"\xE2\x82\xAC"}},            // as pasted, given a code
        {"\xE2\x82\xAC", cp437, std::nullopt},                           // a code page 437 file cannot keep it
        {"caf\xC3\xA9", cp437, {{"caf\x82"}}, {"c", "a", "f", "\x82"}},  // in the file's own encoding
        {"caf\xC3\xA9", latin1, {{"caf\x82"}}, {"c", "a", "f", "\xE9"}},
        {"\xC2\xA4", latin1, {{"\xFD"}}, {"\xA4"}},  // Latin-1 has it, code page 437 not
        {"\xE2\x82\xAC", latin1, std::nullopt},      // Latin-1 has no euro
        {"\xE2\x82\xAC\xC3\xA9", windows1252, {{"\xFD\x82"}}, {"\x80", "\xE9"}},
        {"\xCC\x81", utf8, {{"\xFE"}}, {"\xCC\x81"}},  // a mark that joins the character before it: no code
        {"caf\xC3", utf8, std::nullopt},               // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pasted));
        staging::CharacterMap characters(c.charset);
        const std::optional<staging::StagedPaste> staged = staging::stagePaste(c.pasted, characters, 8);
        ASSERT_EQ(staged.has_value(), c.lines.has_value());
        if (!staged) continue;
        EXPECT_EQ(staged->lines, *c.lines);
        if (c.pieces.empty()) continue;
        std::vector<std::string> pieces;
        for (const staging::PastedPiece& piece : staged->pieces) pieces.push_back(piece.bytes);
        EXPECT_EQ(pieces, c.pieces);
    }
}

}  // namespace
