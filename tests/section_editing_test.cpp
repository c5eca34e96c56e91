// `ched FILE` on a file too big for the editor's buffer: edited one section at
// a time, Alt-PgDn and Alt-PgUp going from one to the next, and saved whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/key_words.h"
#include "disk/host_io.h"
#include "disk/opened_file.h"
#include "editing/sections.h"
#include "journal/journal_format.h"
#include "journal/journal_writer.h"
#include "launch/key_script.h"
#include "pty.h"
#include "staging/text_form.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::numbered;
using test::PtyChed;
using test::withAppended;
namespace keys = test::keys;

constexpr char altPgDn[] = "\x1b[6;3~", altPgUp[] = "\x1b[5;3~", ctrlZ[] = "\x1a", ctrlY[] = "\x19", ctrlS[] = "\x13",
               end[] = "\x1b[F", ctrlPgDn[] = "\x1b[6;5~";
constexpr int fileLines = 3000;

// The first line of each section of the text in an 80-column window, whose
// border leaves lines of 78 columns.
std::vector<int> sectionStarts(const std::string& text) {
    const staging::StagedText staged = staging::stageText("f", text, staging::Encoding::automatic, {}, true);
    std::vector<int> starts;
    int line = 1;
    for (const editing::SectionBounds& bounds : editing::cutIntoSections(staged, 78, editing::sectionLimits(78))) {
        starts.push_back(line);
        line += static_cast<int>(editing::linesOf(staged, bounds));
    }
    return starts;
}

std::vector<std::string> stateEnv(const test::TempDir& state) { return {"XDG_STATE_HOME=" + state.path().string()}; }

TEST(SectionEditing, EditsInThreeSectionsSaveAsTheSameEditsOnTheFile) {
    test::TempDir dir, state;
    const fs::path file = dir.write("big.txt", numbered(fileLines));
    PtyChed ched({file}, 25, 80, stateEnv(state));
    ASSERT_TRUE(ched.waitFor("lines 1-"));
    const std::vector<int> starts = sectionStarts(numbered(fileLines));
    ASSERT_GT(starts.size(), 3u);
    ched.type(keys::esc);
    ched.type(std::string(end) + "A");
    ched.type(altPgDn);
    EXPECT_TRUE(ched.waitFor("lines " + std::to_string(starts[1]) + "-" + std::to_string(starts[2] - 1) + " of 3,000"));
    ched.type(std::string(end) + "B");
    ched.type(altPgDn);
    ched.type(std::string(end) + "C");
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(dir.read("big.txt") ==
                withAppended(numbered(fileLines), {{1, 'A'}, {starts[1], 'B'}, {starts[2], 'C'}}));
}

// Every section visited and left (filed each time as F9 would) gives back a
// file with a byte-order mark, CR LF line ends and a ^Z tail byte for byte,
// but for the letter typed on the last line, ended as the file's lines are.
TEST(SectionEditing, EverySectionVisitedKeepsTheFilesBytes) {
    std::string text = "\xEF\xBB\xBF";
    for (int line = 1; line <= fileLines; ++line) text += "line " + std::to_string(line) + "\r\n";
    text += "\x1A";
    test::TempDir dir, state;
    const fs::path file = dir.write("big.txt", text);
    PtyChed ched({file}, 25, 80, stateEnv(state));
    ASSERT_TRUE(ched.waitFor("lines 1-"));
    ched.type(keys::esc);
    for (int section = 0; section < 10; ++section) ched.type(altPgDn);  // past the last, which beeps
    ched.type(std::string(ctrlPgDn) + end + "Z");
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    std::string expected = text;
    expected.insert(expected.size() - 3, "Z");
    EXPECT_TRUE(dir.read("big.txt") == expected);
}

// Undo, F4 and going back, each over sections: the keys typed from the text
// of the first section, then what the file holds. An edit names the section
// whose first line it went to, in the order the title showed them.
TEST(SectionEditing, UndoAndQuittingGoSectionBySection) {
    struct Edit {
        std::size_t section;
        char letter;
    };
    struct Case {
        std::string what;
        std::vector<std::string> keys;
        std::vector<Edit> edits;
        std::string waitedFor{};  // shown before the last key
    } cases[] = {
        {"undo in a section after visiting another",
         {std::string(end) + "A", altPgDn, std::string(end) + "B", altPgUp, ctrlZ, keys::f9},
         {{1, 'B'}}},
        {"redo there too", {std::string(end) + "A", altPgDn, altPgUp, ctrlZ, ctrlY, keys::f9}, {{0, 'A'}}},
        {"F4 in a section left unchanged asks, and N goes on",
         {std::string(end) + "A", altPgDn, keys::f4, "n", keys::f9},
         {{0, 'A'}}},
        {"F4 in a section left unchanged asks, and Y quits",
         {std::string(end) + "A", altPgDn, keys::f4, "y"},
         {},
         "Are you sure? (y/n)"},
        {"F4 after Ctrl-S asks nothing", {std::string(end) + "A", altPgDn, ctrlS, keys::f4}, {{0, 'A'}}},
        {"Alt-PgUp in the first section stays", {altPgUp, std::string(end) + "A", keys::f9}, {{0, 'A'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir, state;
        const fs::path file = dir.write("big.txt", numbered(fileLines));
        PtyChed ched({file}, 25, 80, stateEnv(state));
        ASSERT_TRUE(ched.waitFor("lines 1-"));
        ched.type(keys::esc);
        for (std::size_t k = 0; k + 1 < c.keys.size(); ++k) ched.type(c.keys[k]);
        if (!c.waitedFor.empty()) { EXPECT_TRUE(ched.waitFor(c.waitedFor)); }
        ched.type(c.keys.back());
        const test::PtyOutcome outcome = ched.finish();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
        const std::vector<int> starts = sectionStarts(numbered(fileLines));
        std::vector<std::pair<int, char>> appended;
        for (const Edit& e : c.edits) appended.emplace_back(starts.at(e.section), e.letter);
        EXPECT_TRUE(dir.read("big.txt") == withAppended(numbered(fileLines), appended));
        EXPECT_TRUE(test::leftInState(state.path()).empty()) << "the journal goes with the session";
    }
}

// In a file the editor holds whole, Alt-PgDn and Alt-PgUp stand for
// Ctrl-PgDn and Ctrl-PgUp, for terminals that keep those to themselves.
TEST(SectionEditing, InAFileOfOneSectionAltPgDnAndPgUpAreTheCtrlKeys) {
    const std::string text = numbered(60);
    const std::string ctrlPgUp = "\x1b[5;5~";
    EXPECT_EQ(test::savedAfterTyping(text, std::string(altPgDn) + end + "X"),
              test::savedAfterTyping(text, std::string(ctrlPgDn) + end + "X"));
    EXPECT_NE(test::savedAfterTyping(text, std::string(altPgDn) + end + "X"),
              test::savedAfterTyping(text, std::string(end) + "X"));
    EXPECT_EQ(test::savedAfterTyping(text, std::string(ctrlPgDn) + altPgUp + end + "Y"),
              test::savedAfterTyping(text, std::string(ctrlPgDn) + ctrlPgUp + end + "Y"));
}

// In the ready start Ctrl-End goes to the end of the file's last line and
// Ctrl-Home to its first, from any section; in a file of one section too.
TEST(SectionEditing, CtrlHomeAndCtrlEndGoToTheFilesEnds) {
    for (const int lines : {fileLines, 40}) {
        SCOPED_TRACE(lines);
        test::TempDir dir, state;
        const fs::path file = dir.write("big.txt", numbered(lines));
        std::vector<std::string> env = stateEnv(state);
        env.push_back("XDG_CONFIG_HOME=/nonexistent");  // the ready start
        PtyChed ched({file}, 25, 80, env);
        ASSERT_TRUE(ched.waitFor("line 1"));
        ched.type("\x1b[1;5F!");  // Ctrl-End
        ched.type("\x1b[1;5H?");  // Ctrl-Home
        ched.type(keys::f9);
        EXPECT_EQ(ched.finish().exitCode, 0);
        std::string expected = numbered(lines);
        expected.insert(expected.size() - 1, "!");
        EXPECT_TRUE(dir.read("big.txt") == "?" + expected) << dir.read("big.txt").substr(0, 200);
    }
}

// +LINE opens the section that holds the line, on the line.
TEST(SectionEditing, PlusLineOpensTheSectionHoldingTheLine) {
    test::TempDir dir, state;
    const fs::path file = dir.write("big.txt", numbered(fileLines));
    PtyChed ched({"+2500", file.string()}, 25, 80, stateEnv(state));
    ASSERT_TRUE(ched.waitFor("of 3,000"));
    ched.type(std::string(end) + "X");
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(dir.read("big.txt") == withAppended(numbered(fileLines), {{2500, 'X'}}));
}

// Whether the journal in the state directory comes to hold n events.
bool journalComesToHold(const fs::path& state, std::size_t n) {
    for (int tries = 0; tries < 200; ++tries) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(state / "ched", ec)) {
            const journal::JournalReading reading = journal::decodeJournal(test::TempDir::readPath(entry.path()));
            if (reading.contents && reading.contents->events.size() >= n) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A session killed after edits in two sections is recovered with both, and
// F9 saves them.
TEST(SectionEditing, AKilledSessionIsRecoveredInEverySection) {
    test::TempDir dir, state;
    const fs::path file = dir.write("big.txt", numbered(fileLines));
    const std::vector<int> starts = sectionStarts(numbered(fileLines));
    {
        PtyChed ched({file}, 25, 80, stateEnv(state));
        ASSERT_TRUE(ched.waitFor("lines 1-"));
        for (const std::string& keys : {std::string(keys::esc), std::string(end) + "A", std::string(altPgDn),
                                        std::string(end) + "B", std::string(altPgDn), std::string(altPgUp)})
            ched.type(keys);
        ASSERT_TRUE(journalComesToHold(state.path(), 10));
        ::kill(ched.pid(), SIGKILL);
        EXPECT_EQ(ched.finish().signal, SIGKILL);
    }
    PtyChed again({file}, 25, 80, stateEnv(state));
    ASSERT_TRUE(again.waitFor("Recover, discard or quit?"));
    again.type("r\n");
    ASSERT_TRUE(again.waitFor("of 3,000"));
    again.type(std::string(end) + "C");
    again.type(keys::f9);
    const test::PtyOutcome outcome = again.finish();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(dir.read("big.txt") ==
                withAppended(numbered(fileLines), {{1, 'A'}, {starts[1], 'B'}, {starts[1], 'C'}}));
}

}  // namespace

namespace {

// A section that holds a line longer than the editor holds is never a dead
// end: Alt-PgDn into it is refused with the line and the limit, editing goes
// on where it was and F9 saves every section, the long line byte for byte;
// +LINE into it refuses before anything is typed.
TEST(SectionEditing, ASectionWithALineTooLongIsRefusedAndNothingIsLost) {
    const std::string text = numbered(2000) + std::string(70000, 'x') + "\nlast\n";
    test::TempDir dir, state;
    const fs::path file = dir.write("big.txt", text);
    {
        PtyChed ched({file}, 25, 80, stateEnv(state));
        ASSERT_TRUE(ched.waitFor("lines 1-"));
        ched.type(keys::esc);
        ched.type(std::string(end) + "A");
        for (int section = 0; section < 12; ++section) ched.type(altPgDn);
        EXPECT_TRUE(ched.waitFor("Line 2,001 has 70,000 bytes"));
        ched.type(std::string(end) + "B");
        ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    }
    const std::vector<int> starts = sectionStarts(numbered(2000));
    const std::string expected =
        withAppended(numbered(2000), {{1, 'A'}, {starts.back(), 'B'}}) + std::string(70000, 'x') + "\nlast\n";
    EXPECT_TRUE(dir.read("big.txt") == expected);
    EXPECT_TRUE(test::leftInState(state.path()).empty()) << "the journal goes with the session";

    PtyChed plusLine({"+2001", file.string()}, 25, 80, stateEnv(state));
    const test::PtyOutcome refused = plusLine.finish();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("line 2,001 is too long for the editor"), std::string::npos) << refused.errors;
    EXPECT_TRUE(dir.read("big.txt") == expected);
}

// A journal whose keys go on into a section the editor cannot take (left by
// a session that could still move there) is kept aside and never offered
// again; the section whose keys it replayed goes to a rescue, and the file
// stays as it was.
TEST(SectionEditing, ARecoveryIntoASectionWithALineTooLongKeepsWhatItCan) {
    const std::string text = numbered(2000) + std::string(70000, 'x') + "\nlast\n";
    test::TempDir dir, state;
    const fs::path file = dir.write("big.txt", text);
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    const fs::path journalPath = journal::journalPathFor(journal::journalName(file));
    ::unsetenv("XDG_STATE_HOME");
    const disk::OpenedFile opened = disk::openForEditing(file, disk::systemIo());
    {
        journal::JournalWriter journal(journalPath, {1765600000, opened.target.string(), opened.identity, "",
                                                     opened.bytes, journal::journalName(file).string()});
        namespace k = console::keys;
        for (const std::uint16_t key : {k::esc, k::end, launch::typedKey('A')})
            journal.record(launch::KeyEvent::loopKey, key);
        journal.textChanged();
        journal.record(launch::KeyEvent::section, static_cast<std::uint16_t>(sectionStarts(numbered(2000)).size()));
    }
    for (const bool first : {true, false}) {
        PtyChed ched({file}, 25, 80, stateEnv(state));
        if (first) {
            ASSERT_TRUE(ched.waitFor("Recover, discard or quit?"));
            ched.type("r\n");
        } else {
            ASSERT_TRUE(ched.waitFor("lines 1-"));
            ched.type(keys::f4);
        }
        const test::PtyOutcome outcome = ched.finish();
        if (first) {
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_NE(outcome.errors.find("do not fit"), std::string::npos) << outcome.errors;
            EXPECT_NE(outcome.errors.find("the sections it recovered are in " + (dir.path() / "big.txt.save").string()),
                      std::string::npos)
                << outcome.errors;
        }
    }
    EXPECT_TRUE(dir.read("big.txt.save") ==
                withAppended(numbered(2000), {{1, 'A'}}) + std::string(70000, 'x') + "\nlast\n");
    EXPECT_TRUE(dir.read("big.txt") == text);
    EXPECT_TRUE(fs::exists(journalPath.string() + ".damaged"));
}

// The status row counts the file's lines, not the editor's rows: past long
// lines, and from the file's first line in every section.
TEST(SectionEditing, TheStatusRowCountsFileLines) {
    std::string text;
    for (int line = 1; line <= 1000; ++line) text += (line % 10 == 0 ? std::string(200, 'y') : "x") + std::string("\n");
    test::TempDir dir, state;
    const fs::path file = dir.write("lines.txt", text);
    for (const std::string line : {"900", "901"}) {  // the section begins at line 629; line 900 takes three rows
        PtyChed ched({"+" + line, file.string()}, 25, 80, stateEnv(state));
        ASSERT_TRUE(ched.waitFor("of 1,000"));
        EXPECT_TRUE(ched.waitFor(" " + line + "  5")) << "the line, then the column";
        ched.type(keys::f4);
        EXPECT_EQ(ched.finish().exitCode, 0);
    }
}

// Ctrl-G asks for a file line and goes there, in this section or another:
// the letter typed there lands on that line's first row.
TEST(SectionEditing, CtrlGGoesToAFileLineInAnySection) {
    std::string text;
    for (int line = 1; line <= 1001; ++line) text += (line % 10 == 0 ? std::string(200, 'y') : "x") + std::string("\n");
    const auto typedOn = [&text](int line) {
        std::string expected = text;
        std::size_t at = 0;
        for (int l = 1; l < line; ++l) at = expected.find('\n', at) + 1;
        expected.insert(expected.find('\n', at), "   Q");
        return expected;
    };
    struct Case {
        std::string what, keys;
        int line;
    };
    for (const Case& c : {Case{"another section", "951\r", 951},
                          {"this section, a wrong digit taken back",
                           "27\x7f"
                           "1\r",
                           21},
                          {"past the end: the last line", "99999\r", 1001}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir, state;
        const fs::path file = dir.write("lines.txt", text);
        PtyChed ched({file}, 25, 80, stateEnv(state));
        ASSERT_TRUE(ched.waitFor("of 1,001"));
        ched.type(keys::esc);
        ched.type("\x07");  // Ctrl-G
        EXPECT_TRUE(ched.waitFor("Go to line (1-1001): "));
        ched.type(c.keys);
        ched.type("Q");
        ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_TRUE(dir.read("lines.txt") == typedOn(c.line));
    }
}

// A find goes on into the following or the preceding sections and marks the
// word there (Enter) or puts the cursor on it (F10, or Esc after Enter), where
// Q goes in. NOT FOUND only where no section holds it.
TEST(SectionEditing, AFindGoesOnIntoTheSectionsThatHoldTheWord) {
    std::string text;
    for (int line = 1; line <= 1001; ++line)
        text += (line == 500 || line == 951 ? "a Needle"
                 : line % 10 == 0           ? std::string(200, 'y')
                                            : "x") +
                std::string("\n");
    const auto typedOn = [&text](int line) {
        std::string expected = text;
        std::size_t at = 0;
        for (int l = 1; l < line; ++l) at = expected.find('\n', at) + 1;
        expected.insert(at + 2, "Q");
        return expected;
    };
    struct Case {
        std::string what, start, keys;
        int line;
    };
    const std::string f10 = "\x1b[21~";
    for (const Case& c : {Case{"down into the next section", "+1", "/needle\r\x1b", 500},
                          {"F10 again, on into the one after", "+1", "/needle\r\x1b" + f10, 951},
                          {"up into the one before", "+800", "-/NEEDLE" + f10, 500},
                          {"in no section: not found, and nothing moves", "+1", "/nothing\r\x1b", 0}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir, state;
        const fs::path file = dir.write("lines.txt", text);
        std::vector<std::string> env = stateEnv(state);
        env.push_back("XDG_CONFIG_HOME=/nonexistent");  // the ready start: on the text, inserting
        PtyChed ched({c.start, file}, 25, 80, env);
        ASSERT_TRUE(ched.waitFor("of 1,001"));
        ched.type(keys::esc);  // the command row
        ched.type(c.keys);
        if (c.line == 0) { EXPECT_TRUE(ched.waitFor("Not found: nothing")); }
        ched.type("Q");
        ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_TRUE(dir.read("lines.txt") == (c.line ? typedOn(c.line) : "Q" + text));
    }
}

// Ctrl-R goes over every section from the file's first line; undo takes back
// the replacements of the section the cursor is in, one step.
TEST(SectionEditing, CtrlRReplacesInEverySection) {
    const std::vector<int> needles = {5, 500, 951};
    const auto lines = [&needles](const std::vector<int>& pins) {
        std::string text;
        for (int line = 1; line <= 1001; ++line) {
            const bool needle = std::find(needles.begin(), needles.end(), line) != needles.end();
            const bool pin = std::find(pins.begin(), pins.end(), line) != pins.end();
            text += (pin              ? "a pin"
                     : needle         ? "a Needle"
                     : line % 10 == 0 ? std::string(200, 'y')
                                      : "x") +
                    std::string("\n");
        }
        return text;
    };
    const std::vector<int> starts = sectionStarts(lines({}));
    const auto sectionOf = [&starts](int line) {
        return std::upper_bound(starts.begin(), starts.end(), line) - starts.begin();
    };
    ASSERT_TRUE(sectionOf(5) < sectionOf(500) && sectionOf(500) < sectionOf(951));
    struct Case {
        std::string what;
        std::vector<std::string> answers;
        std::vector<int> pins;
    } cases[] = {
        {"all of them", {"a"}, needles},
        {"the second skipped", {"y", "n", "y"}, {5, 951}},
        {"undo in the last section", {"a", ctrlZ}, {5, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir, state;
        const fs::path file = dir.write("lines.txt", lines({}));
        std::vector<std::string> env = stateEnv(state);
        env.push_back("XDG_CONFIG_HOME=/nonexistent");  // the ready start
        PtyChed ched({file}, 25, 80, env);
        ASSERT_TRUE(ched.waitFor("of 1,001"));
        ched.type("\x12needle\r");
        ched.type("pin\r");
        for (const std::string& answer : c.answers) ched.type(answer);
        ched.type(keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_TRUE(dir.read("lines.txt") == lines(c.pins));
    }
}

}  // namespace
