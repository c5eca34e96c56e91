// Undo and redo in a session: after each, the screen and the filed text equal
// those of a run that never had the undone keys.
#include <gtest/gtest.h>

#include "console/key_words.h"
#include "launch/key_script.h"
#include "launch/session_keys.h"
#include "pty.h"
#include "support.h"

namespace {

struct Outcome {
    std::vector<std::string> screen;
    std::string filed;
};

// Runs the editor on FILE.TXT with the keys as a person types them, undo and
// redo included, once to look at the screen and once more with F9 to file.
Outcome runWithUndo(const std::string& text, const std::string& keys) {
    test::TempDir dir;
    dir.write("FILE.TXT", text);
    Outcome outcome;
    for (const bool file : {false, true}) {
        std::unique_ptr<pc::Pc> machine;
        auto fresh = [&]() -> pc::Pc& {
            machine = std::make_unique<pc::Pc>();
            machine->dos.mapDrive('C', dir.path());
            return *machine;
        };
        launch::UndoHistory history;
        launch::ScriptedKeys live(launch::parseKeyScript(keys + (file ? " F9" : "")));
        const launch::EditorRun run = launch::runUndoable(fresh, launch::buildTail({"FILE.TXT"}), history, live, {});
        if (file) {
            outcome.filed.assign(run.text.begin(), run.text.end());
            outcome.filed.erase(outcome.filed.find_last_not_of('\x1A') + 1);
        } else {
            for (int row = 0; row < pc::screenRows; ++row) outcome.screen.push_back(test::screenRow(*machine, row));
        }
    }
    return outcome;
}

std::string wordLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "the quick brown fox " + std::to_string(i) + " jumps\r\n";
    return text;
}

TEST(Undo, LeavesTheSessionAsIfTheUndoneKeysWereNeverPressed) {
    const std::string lines = test::numberedLines(40, " of text");
    struct Case {
        const char* what;
        std::string text;
        const char* keys;        // with undo and redo
        const char* equivalent;  // the same session without the undone keys
    };
    const Case cases[] = {
        {"typing", lines, "Esc \"abc\" Down \"xy\" Ctrl-Z", "Esc \"abc\" Down"},
        {"one run with Backspace and Del", lines, "Esc \"abc\" Backspace Del \"d\" Ctrl-Z", "Esc"},
        {"moves after a step go with it", lines, "Esc Down \"ab\" PgDn Right Ctrl-Z", "Esc Down"},
        {"F5", lines, "Esc Down F5 Down Alt-Z", "Esc Down"},
        {"Alt-D of a block", lines, "Esc Alt-L Down*3 Alt-L Alt-D Ctrl-Z", "Esc Alt-L Down*3 Alt-L"},
        {"Alt-M", lines, "Esc Alt-L Down Alt-L Down*5 Alt-M Ctrl-Z", "Esc Alt-L Down Alt-L Down*5"},
        {"Alt-R that fails and restores", wordLines(750), "Esc Alt-L Ctrl-PgDn Alt-L Alt-R Ctrl-Z",
         "Esc Alt-L Ctrl-PgDn Alt-L"},
        {"automatic paging", lines, "Ctrl-P \"10\" Enter Down Ctrl-Z", ""},
        {"TABS mode", lines, "F8 Alt-E \"  L     R\" Enter Esc \"abc\" Ctrl-Z Ctrl-Z", "F8 Alt-E \"  L     R\""},
        {"past the start", lines, "Esc \"ab\" Ctrl-Z Ctrl-Z Ctrl-Z", "Esc"},
        {"redo", lines, "Esc \"ab\" Down F5 Ctrl-Z Ctrl-Z Up Ctrl-Y", "Esc \"ab\" Down"},
        {"redo twice, once too many", lines, "Esc \"ab\" F7 Ctrl-Z Ctrl-Z Ctrl-Y Alt-Y Ctrl-Y", "Esc \"ab\" F7"},
        {"redo dropped by a new edit", lines, "Esc \"ab\" Ctrl-Z \"c\" Ctrl-Y", "Esc \"c\""},
        {"refused inside the F4 question", lines, "Esc \"a\" F4 Ctrl-Z \"n\"", "Esc \"a\" F4 \"n\""},
        {"the F4 question stays whole", lines, "Esc \"a\" F4 \"n\" Ctrl-Z", "Esc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome undone = runWithUndo(c.text, c.keys), never = runWithUndo(c.text, c.equivalent);
        EXPECT_EQ(undone.screen, never.screen);
        EXPECT_EQ(undone.filed, never.filed);
    }
}

TEST(Undo, TheHistoryKeepsOnlyTheKeysOfTheSessionAsItStands) {
    launch::UndoHistory history;
    const auto type = [&](const char* keys) {
        for (const std::uint16_t key : launch::parseKeyScript(keys)) history.apply(launch::KeyEvent::loopKey, key);
    };
    EXPECT_FALSE(history.apply(launch::KeyEvent::undo));
    type("Down Right");
    EXPECT_FALSE(history.apply(launch::KeyEvent::undo)) << "moves alone are no step";
    type("\"ab\" F5");
    history.apply(launch::KeyEvent::modalKey, 0x3100);
    EXPECT_TRUE(history.apply(launch::KeyEvent::undo));
    EXPECT_EQ(history.keys(), launch::parseKeyScript("Down Right \"ab\""));
    EXPECT_TRUE(history.apply(launch::KeyEvent::redo));
    EXPECT_EQ(history.keys().size(), 6u);
    EXPECT_FALSE(history.apply(launch::KeyEvent::redo));
}

// A paste is one step: its first key starts it whatever the key, the rest join it.
TEST(Undo, APasteIsOneStep) {
    launch::UndoHistory history;
    for (const std::uint16_t key : launch::parseKeyScript("Esc \"ab\" Down"))
        history.apply(launch::KeyEvent::loopKey, key);
    const std::vector<std::uint16_t> paste = launch::parseKeyScript("Home F7 \"xy\" Enter \"z\"");
    history.apply(launch::KeyEvent::stepKey, paste.front());
    for (std::size_t i = 1; i < paste.size(); ++i) history.apply(launch::KeyEvent::joinedKey, paste[i]);
    history.apply(launch::KeyEvent::loopKey, launch::parseKeyScript("\"q\"").front());
    ASSERT_TRUE(history.apply(launch::KeyEvent::undo));
    ASSERT_TRUE(history.apply(launch::KeyEvent::undo));
    EXPECT_EQ(history.keys(), launch::parseKeyScript("Esc \"ab\" Down"));
    ASSERT_TRUE(history.apply(launch::KeyEvent::undo));
    EXPECT_EQ(history.keys(), launch::parseKeyScript("Esc"));
}

// After an undo the editor runs again in a fresh machine: the bytes of every
// line still come back as the file had them (here each line's own line end).
TEST(Undo, TheUndoneTextIsSavedByteForByte) {
    test::TempDir dir;
    const std::string text = "one\r\ntwo\nthree\r\n\tfour\n";
    const std::filesystem::path file = dir.write("f.txt", text);
    test::PtyChed ched({file});
    ASSERT_TRUE(ched.typeInText("\x1b[B\x1b[15~"));  // Down, F5: "two" goes
    ched.type("\x1a");                                // Ctrl-Z: and comes back
    ched.type(test::keys::f9);
    EXPECT_EQ(ched.finish().exitCode, 0);
    EXPECT_EQ(dir.read("f.txt"), text);
}

// Undo folds a move into the step before it, so a key the table calls a move
// must leave the text as it was: run each on a text with a block mark at hand.
TEST(Undo, EveryKeyTheTableCallsAMoveLeavesTheTextAlone) {
    namespace keys = console::keys;
    const std::string text = test::numberedLines(6, " of some text");
    const std::vector<std::uint16_t> after = {keys::esc, keys::esc, keys::f9};
    const auto filed = [&](std::vector<std::uint16_t> keysThen) {
        keysThen.insert(keysThen.end(), after.begin(), after.end());
        return test::runEditor({text, "Esc Down Right Alt-L Down", 0x0700, 101, 2580, nullptr, keysThen}).text();
    };
    const std::string unchanged = filed({});
    int moves = 0;
    for (const session::KeyEntry& entry : session::keyTable) {
        if (entry.step != session::StepKind::move) continue;
        ++moves;
        EXPECT_EQ(filed({entry.keyWord}), unchanged) << std::hex << entry.keyWord;
        EXPECT_EQ(session::stepKindOf(entry.keyWord), session::StepKind::move);
    }
    EXPECT_GT(moves, 0);
    // A key outside the table with no character is a move; one the table lists is what its row says.
    EXPECT_EQ(session::stepKindOf(keys::alt('b')), session::StepKind::move);
    EXPECT_EQ(session::stepKindOf(keys::f5), session::StepKind::edit);
    EXPECT_EQ(session::stepKindOf(keys::del), session::StepKind::typing);
}

}  // namespace
