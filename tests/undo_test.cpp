// Undo and redo in a session: after each, the screen and the filed text equal
// those of a run that never had the undone keys.
#include <gtest/gtest.h>

#include "console/key_words.h"
#include "launch/key_script.h"
#include "launch/session_keys.h"
#include "launch/typing_steps.h"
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

// A run ends at the key loop's wait, for undo or for the host, the editor's
// own way: it is given Ctrl-Break, in every mode of the key loop, and neither
// the history nor the journal keeps that key. A run the host ended says so.
TEST(Undo, ARunEndsAtTheKeyLoopTheEditorsOwnWay) {
    test::TempDir dir;
    dir.write("FILE.TXT", "some text\r\n");
    constexpr std::uint16_t hostsKey = 0x7F00;  // a key word the editor does not know
    const struct {
        std::string keys, wait;
    } cases[] = {
        {"", "the key loop in command mode"},
        {"esc", "the key loop in text mode"},
        {"f8", "TABS mode"},
        {"esc \"x\"", "after typing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        std::unique_ptr<pc::Pc> machine;
        int runs = 0;
        auto fresh = [&]() -> pc::Pc& {
            ++runs;
            machine = std::make_unique<pc::Pc>();
            machine->dos.mapDrive('C', dir.path());
            return *machine;
        };
        std::vector<std::uint16_t> keys = launch::parseKeyScript(c.keys);
        const std::vector<std::uint16_t> typed = keys;
        keys.push_back(hostsKey);
        launch::ScriptedKeys live(keys);
        launch::SessionKeyHooks hooks;
        std::vector<std::uint16_t> recorded;
        hooks.recorded = [&](launch::KeyEvent, std::uint16_t key) { recorded.push_back(key); };
        hooks.hostKey = [](std::uint16_t key, bool) { return launch::HostKey{key, key == hostsKey}; };
        launch::UndoHistory history;
        const launch::EditorRun run = launch::runUndoable(fresh, launch::buildTail({"FILE.TXT"}), history, live, hooks);
        EXPECT_TRUE(run.ended && run.endedByHost);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(history.keys(), typed);
        EXPECT_EQ(recorded, typed);
    }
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
    history.apply(launch::KeyEvent::pastedByte, 'x');
    history.apply(launch::KeyEvent::pasteKeys, static_cast<std::uint16_t>(paste.size()));
    history.apply(launch::KeyEvent::stepKey, paste.front());
    for (std::size_t i = 1; i < paste.size(); ++i) history.apply(launch::KeyEvent::joinedKey, paste[i]);
    history.apply(launch::KeyEvent::loopKey, launch::parseKeyScript("\"q\"").front());
    // The paste's bytes stay with its keys, through an undo and a redo of it.
    const auto pastedBefore = [&history](std::size_t key) {
        const launch::Paste* p = history.pasteEndingAt(key);
        return p ? p->bytes : "none";
    };
    EXPECT_EQ(pastedBefore(4 + paste.size()), "x");
    ASSERT_TRUE(history.apply(launch::KeyEvent::undo));
    ASSERT_TRUE(history.apply(launch::KeyEvent::undo));
    EXPECT_EQ(history.keys(), launch::parseKeyScript("Esc \"ab\" Down"));
    EXPECT_EQ(pastedBefore(4 + paste.size()), "none");
    ASSERT_TRUE(history.apply(launch::KeyEvent::redo));
    EXPECT_EQ(pastedBefore(4 + paste.size()), "x");
    ASSERT_TRUE(history.apply(launch::KeyEvent::undo));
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
    ched.type("\x1a");                               // Ctrl-Z: and comes back
    ched.type(test::keys::f9);
    EXPECT_EQ(ched.finish().exitCode, 0);
    EXPECT_EQ(dir.read("f.txt"), text);
}

// In the ready start a run of typing is cut where a deletion follows typed
// characters, typed characters follow a deletion, or they follow a pause.
TEST(Undo, TypingIsCutIntoStepsAtFixesAndPauses) {
    using launch::KeyEvent;
    const auto t0 = launch::TypingSteps::Clock::time_point{} + std::chrono::hours(1);
    const auto soon = std::chrono::milliseconds(100);
    const std::uint16_t a = launch::typedKey('a'), backspace = console::keys::backspace, left = console::keys::left;
    struct Case {
        std::string what;
        std::vector<std::pair<std::uint16_t, int>> keys;  // the key and the tenths of a second before it
        std::vector<std::optional<KeyEvent>> counts;
    };
    const std::optional<KeyEvent> as = std::nullopt, begun = KeyEvent::typingBegun;
    for (const Case& c :
         {Case{"typing goes on", {{a, 0}, {a, 1}, {a, 1}}, {begun, as, as}},
          {"a fix and typing after it", {{a, 0}, {backspace, 1}, {backspace, 1}, {a, 1}}, {begun, begun, as, begun}},
          {"a pause", {{a, 0}, {a, 1}, {a, 15}}, {begun, as, begun}},
          {"a move between counts as ever", {{a, 0}, {left, 1}, {a, 1}}, {begun, as, as}}}) {
        launch::TypingSteps steps;
        auto now = t0;
        std::vector<std::optional<KeyEvent>> counts;
        for (const auto& [key, tenths] : c.keys) counts.push_back(steps.countOf(key, now += tenths * soon));
        EXPECT_EQ(counts, c.counts) << c.what;
    }
    test::TempDir dir;  // the steps undone in the terminal
    const std::filesystem::path file = dir.write("f.txt", "x\n");
    test::PtyChed ched({file}, 25, 80, {"XDG_CONFIG_HOME=/nonexistent"});
    ASSERT_TRUE(ched.waitFor());
    for (const char* keys : {"abc", "\x7f", "d", "\x1a"}) ched.type(keys);
    ched.type(test::keys::f9);
    EXPECT_EQ(ched.finish().exitCode, 0);
    EXPECT_EQ(dir.read("f.txt"), "abx\n") << "Ctrl-Z takes back the d typed after the fix, not abc";
}

// Undo folds a move into the step before it, so a key the table calls a move
// must leave the text as it was: run each on a text with a block mark at hand.
TEST(Undo, EveryKeyTheTableCallsAMoveLeavesTheTextAlone) {
    namespace keys = console::keys;
    const std::string text = test::numberedLines(6, " of some text");
    const std::vector<std::uint16_t> after = {keys::esc, keys::esc, keys::f9};
    const auto filed = [&](std::vector<std::uint16_t> keysThen) {
        keysThen.insert(keysThen.end(), after.begin(), after.end());
        return test::runEditor({text, "Esc Down Right Alt-L Down", test::optionWord(), test::corner(1, 1),
                                test::corner(25, 80), nullptr, keysThen})
            .text();
    };
    const std::string unchanged = filed({});
    int moves = 0;
    for (const key_loop::KeyEntry& entry : key_loop::keyTable) {
        if (entry.step != key_loop::StepKind::move) continue;
        ++moves;
        EXPECT_EQ(filed({entry.keyWord}), unchanged) << std::hex << entry.keyWord;
        EXPECT_EQ(key_loop::stepKindOf(entry.keyWord), key_loop::StepKind::move);
    }
    EXPECT_GT(moves, 0);
    // A key outside the table with no character is a move; one the table lists is what its row says.
    EXPECT_EQ(key_loop::stepKindOf(keys::alt('b')), key_loop::StepKind::move);
    EXPECT_EQ(key_loop::stepKindOf(keys::f5), key_loop::StepKind::edit);
    EXPECT_EQ(key_loop::stepKindOf(keys::del), key_loop::StepKind::typing);
}

// Steps of typing across many lines, a thousand keys apart and more: each
// "ab" typed over a line's start with the move down after it, a new line
// below now and then, back to the top at the end of the text; as key scripts
// and as the bytes a terminal sends.
struct TypingSteps {
    std::vector<std::string> keys, bytes;
    explicit TypingSteps(int count) {
        for (int i = 0; i < count; ++i) {
            // Some steps end a line with a typed blank, which the checkpoints must keep as typed.
            const bool newLine = i % 97 == 96, toTop = i % 50 == 49, blankAtEnd = i % 7 == 6;
            keys.push_back(newLine      ? "F2 Down"
                           : toTop      ? "\"ab\" Ctrl-PgUp"
                           : blankAtEnd ? "End \" \" Down"
                                        : "\"ab\" Down");
            bytes.push_back(newLine      ? "\x1bOQ\x1b[B"
                            : toTop      ? "ab\x1b[5;5~"
                            : blankAtEnd ? "\x1b[F \x1b[B"
                                         : "ab\x1b[B");
        }
    }
};

std::string joined(const std::vector<std::string>& steps, std::size_t from, std::size_t to, const char* between = " ") {
    std::string keys;
    for (std::size_t i = from; i < to; ++i) keys += between + steps[i];
    return keys;
}

// Long sessions run again from the latest checkpoint their keys lead to, not
// from the first key: an undo there, another after the session went on past
// the next checkpoint, and one more, each as if the undone keys were never
// pressed.
TEST(Undo, FromACheckpointAsFromTheStart) {
    const std::string text = wordLines(60);
    const std::vector<std::string> steps = TypingSteps(900).keys;  // about 2,700 keys
    const Outcome undone =
        runWithUndo(text, "Esc" + joined(steps, 0, 600) + " Ctrl-Z" + joined(steps, 600, 900) + " Ctrl-Z Ctrl-Z");
    const Outcome never = runWithUndo(text, "Esc" + joined(steps, 0, 599) + joined(steps, 600, 898));
    EXPECT_EQ(undone.screen, never.screen);
    EXPECT_EQ(undone.filed, never.filed);
}

// Older checkpoints are kept ever further apart (of those kept every hundred
// keys of these 5,246, most go): undoing back past a dropped one runs again
// from the one before it, as if the undone keys were never pressed.
TEST(Undo, PastADroppedCheckpointAsFromTheStart) {
    const std::string text = wordLines(120);
    std::vector<std::string> steps;  // a line's start typed over, 61 keys each
    for (int i = 0; i < 86; ++i) steps.push_back("\"" + std::string(60, static_cast<char>('a' + i % 26)) + "\" Down");
    std::string undos;
    for (int i = 0; i < 46; ++i) undos += " Ctrl-Z";
    const Outcome undone = runWithUndo(text, "Esc" + joined(steps, 0, 86) + undos);
    const Outcome never = runWithUndo(text, "Esc" + joined(steps, 0, 40));
    EXPECT_EQ(undone.screen, never.screen);
    EXPECT_EQ(undone.filed, never.filed);
}

// The same through the host: the file saved after an undo past several
// checkpoints is byte for byte the file of a session that never typed the
// undone keys, tabs, line ends and UTF-8 kept where the keys did not reach.
TEST(Undo, AfterManyKeysTheSavedFileIsAsIfNeverTyped) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "\tline " + std::to_string(i) + (i % 3 ? " caf\xC3\xA9\r\n" : "  \t end\n");
    const std::vector<std::string> steps = TypingSteps(760).bytes;  // about 2,300 keys
    const auto saved = [&](const std::string& bytes) {
        test::TempDir dir;
        const std::filesystem::path file = dir.write("f.txt", text);
        test::PtyChed ched({file});
        EXPECT_TRUE(ched.waitFor());
        ched.type(test::keys::esc);
        for (std::size_t at = 0; at < bytes.size(); at += 512) ched.type(bytes.substr(at, 512));
        ched.type(test::keys::f9);
        EXPECT_EQ(ched.finish(60000).exitCode, 0);
        return dir.read("f.txt");
    };
    const std::string undone = saved(joined(steps, 0, 760, "") + "\x1a"), never = saved(joined(steps, 0, 759, ""));
    EXPECT_NE(undone, text);
    EXPECT_EQ(undone, never);
}

}  // namespace
