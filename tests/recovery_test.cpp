// The journal of keys: read back whole or found damaged, and `ched FILE` in a
// pseudo-terminal recovering what a killed session typed.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "console/key_words.h"
#include "editing/recovery.h"
#include "journal/journal_format.h"
#include "journal/journal_writer.h"
#include "launch/key_script.h"
#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::PtyChed;
namespace keys = test::keys;

const journal::JournalHeader header{1765600000,
                                    "/home/someone/notes.txt",
                                    {true, 3, 77, 4, {1765500000, 5}, {1765500100, 6}, 0100644, 1000, 100},
                                    "flow=2\n",
                                    "old\n",
                                    "/home/someone/notes.txt"};
const std::vector<journal::JournalEvent> events{{launch::KeyEvent::loopKey, launch::typedKey('a')},
                                                {launch::KeyEvent::modalKey, console::keys::alt('n')},
                                                {launch::KeyEvent::undo, console::keys::ctrl('z')}};

TEST(Journal, ReadsBackWhatWasWrittenAndTellsDamage) {
    const std::string whole =
        journal::encodeHeader(header) + journal::encodeEvents(events) + journal::encodeEvents(events);
    const journal::JournalReading reading = journal::decodeJournal(whole);
    ASSERT_TRUE(reading.contents) << reading.damage;
    EXPECT_EQ(reading.contents->header.target, header.target);
    EXPECT_TRUE(reading.contents->header.identity == header.identity);
    EXPECT_EQ(reading.contents->header.settings, header.settings);
    EXPECT_EQ(reading.contents->header.original, header.original);
    EXPECT_EQ(reading.contents->events.size(), 6u);
    EXPECT_EQ(reading.contents->events[2], events[2]);

    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = whole;
    flipped[flipped.size() - 6] ^= 0x40;
    std::string otherVersion = whole;
    otherVersion[13] = '9';
    std::string earlierVersion = whole;  // version 2, as the ched before saves were chunks wrote it
    earlierVersion[13] = '2';
    EXPECT_TRUE(journal::decodeJournal(earlierVersion).contents);
    // Cut inside its last chunk (a disk that filled up): the events before the cut are whole.
    for (const std::size_t cut : {std::size_t{2}, std::size_t{5}, journal::encodeEvents(events).size() - 1}) {
        const journal::JournalReading cutShort = journal::decodeJournal(whole.substr(0, whole.size() - cut));
        ASSERT_TRUE(cutShort.contents) << cutShort.damage;
        EXPECT_EQ(cutShort.contents->events.size(), 3u);
        EXPECT_EQ(cutShort.cutAt, whole.size() - journal::encodeEvents(events).size());
    }
    const Damage damages[] = {
        {"cut in the header", whole.substr(0, 30)},
        {"a byte changed", flipped},
        {"another version", otherVersion},
        {"not a journal", "hello\n"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const journal::JournalReading damaged = journal::decodeJournal(d.bytes);
        EXPECT_FALSE(damaged.contents);
        EXPECT_FALSE(damaged.damage.empty());
    }
}

// A save's mark says the journal's keys are saved only while no key follows
// it: after a Ctrl-S whose save failed, the keys typed on are in no save.
TEST(Journal, ASaveMarkCountsOnlyWithNoKeyAfterIt) {
    const journal::SavingMark mark = journal::savingMarkOf({{"saved text\n"}});
    EXPECT_EQ(journal::savingMarkOf({{"saved ", "", "text\n"}}), mark) << "a text in parts is marked as one";
    const std::string marked =
        journal::encodeHeader(header) + journal::encodeEvents(events) + journal::encodeSaving(mark);
    const journal::JournalReading saved = journal::decodeJournal(marked);
    ASSERT_TRUE(saved.contents) << saved.damage;
    EXPECT_EQ(saved.contents->saving, mark);
    const journal::JournalReading typedOn = journal::decodeJournal(marked + journal::encodeEvents(events));
    ASSERT_TRUE(typedOn.contents) << typedOn.damage;
    EXPECT_FALSE(typedOn.contents->saving);
    EXPECT_EQ(typedOn.contents->events.size(), 6u);
}

// After a save the journal goes on from the file as saved: read back, its
// header names the identity the latest save left, its keys all kept.
TEST(Journal, ASaveLeavesTheSavedFilesIdentity) {
    disk::FileIdentity saved = header.identity;
    saved.inode += 7;
    saved.size = 12;
    const journal::JournalReading reading =
        journal::decodeJournal(journal::encodeHeader(header) + journal::encodeEvents(events) +
                               journal::encodeSaved(saved) + journal::encodeEvents(events));
    ASSERT_TRUE(reading.contents) << reading.damage;
    EXPECT_TRUE(reading.contents->header.identity == saved);
    EXPECT_EQ(reading.contents->header.original, header.original);
    EXPECT_EQ(reading.contents->events.size(), 6u);
}

// The signals blocked in each thread of this process but the main one, from
// /proc: bit n - 1 stands for signal n.
std::vector<unsigned long long> otherThreadsBlocked() {
    std::vector<unsigned long long> masks;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == std::to_string(::getpid())) continue;
        const std::string status = test::TempDir::readPath(task.path() / "status");
        const std::size_t at = status.find("\nSigBlk:");
        if (at != std::string::npos) masks.push_back(std::stoull(status.substr(at + 8), nullptr, 16));
    }
    return masks;
}

// The journal's thread leaves the stop signals and resizes to the main thread,
// whose key wait they must wake.
TEST(Journal, ItsThreadNeverTakesTheStopSignals) {
    test::TempDir state;
    journal::JournalWriter writer(state.path() / "j.journal", header);
    writer.record(launch::KeyEvent::loopKey, launch::typedKey('a'));
    writer.textChanged();
    const std::vector<unsigned long long> masks = otherThreadsBlocked();
    ASSERT_EQ(masks.size(), 1u);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH})
        EXPECT_TRUE(masks.front() >> (signal - 1) & 1) << signal;
}

TEST(Journal, IsPrivateAndGoesWhenDiscarded) {
    test::TempDir state;
    const fs::path path = state.path() / "ched" / "j.journal";
    {
        journal::JournalWriter writer(path, header);
        for (const auto& [event, key] : events) writer.record(event, key);
        writer.textChanged();
        writer.flush();
        EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        writer.record(launch::KeyEvent::loopKey, 0x1F73);
    }
    {
        const journal::JournalReading reading = journal::decodeJournal(state.read("ched/j.journal"));
        ASSERT_TRUE(reading.contents) << reading.damage;
        EXPECT_EQ(reading.contents->events.size(), events.size() + 1) << "the last key written at the end";
        journal::JournalWriter continued(path, header, true);
        continued.record(launch::KeyEvent::loopKey, 0x1F73);
        continued.flush();
        EXPECT_EQ(journal::decodeJournal(state.read("ched/j.journal")).contents->events.size(), events.size() + 2);
        continued.discard();
    }
    EXPECT_FALSE(fs::exists(path));
}

// A session killed before the text changed leaves no journal, not even an
// empty one; while it lived, a second ched on the file was told of it.
TEST(Journal, ASessionKilledBeforeAnyChangeLeavesNone) {
    test::TempDir dir, state;
    const fs::path file = dir.write("f.txt", "old\n");
    const std::vector<std::string> env{"XDG_STATE_HOME=" + state.path().string()};
    PtyChed ched({file}, 25, 80, env);
    ASSERT_TRUE(ched.waitFor());
    ched.type(keys::esc);
    ched.type("\x1b[B");  // Down: a key, no change
    PtyChed second({file}, 25, 80, env);
    ASSERT_TRUE(second.waitFor());
    EXPECT_TRUE(second.waitFor("keeps no journal")) << "said on its screen too";
    second.type(keys::f4);
    EXPECT_NE(second.finish().errors.find("is open in another ched; this one keeps no journal"), std::string::npos);
    ::kill(ched.pid(), SIGKILL);
    EXPECT_EQ(ched.finish().signal, SIGKILL);
    EXPECT_TRUE(test::leftInState(state.path()).empty());
}

// Keys that change nothing are held: a session that quits unchanged writes
// nothing and leaves nothing. Once the text has changed, each key is in the
// file (the system's cache, which a killed process cannot lose) as soon as it
// is recorded, long before the sync a moment later.
TEST(Journal, EveryKeyIsWrittenBeforeTheNextIsReadOnceTheTextChanged) {
    test::TempDir state;
    const fs::path path = state.path() / "ched" / "j.journal";
    const auto written = [&] {
        const journal::JournalReading reading = journal::decodeJournal(state.read("ched/j.journal"));
        return reading.contents ? reading.contents->events.size() : 0;
    };
    {
        journal::JournalWriter unchanged(path, header);
        unchanged.record(events[0].first, events[0].second);
        EXPECT_EQ(written(), 0u);
    }
    EXPECT_FALSE(fs::exists(path));
    journal::JournalWriter writer(path, header);
    writer.record(events[0].first, events[0].second);
    writer.record(events[1].first, events[1].second);
    EXPECT_EQ(written(), 0u);
    writer.textChanged();
    EXPECT_EQ(written(), 2u);
    for (std::size_t n = 3; n <= events.size(); ++n) {
        writer.record(events[n - 1].first, events[n - 1].second);
        EXPECT_EQ(written(), n);
    }
}

// The inode of a file with no name in dir that this process holds, or 0.
ino_t unnamedFileIn(const fs::path& dir) {
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        struct stat st {};
        if (fs::read_symlink(fd.path(), ec).string().starts_with((dir / "#").string()) &&
            ::stat(fd.path().c_str(), &st) == 0)
            return st.st_ino;
    }
    return 0;
}

// The header written while the session waits, into a file with no name, is
// the journal from the first change on: whole, with the file's bytes as the
// writer was given them, over a journal left at its name, and naming the file
// as a save before the change left it.
TEST(Journal, TheHeaderWrittenWhileTheSessionWaitsIsTheJournalOnceTheTextChanges) {
    const std::string original = "the file's bytes\n";
    disk::FileIdentity saved = header.identity;
    saved.inode += 7;
    for (const bool savedFirst : {false, true}) {
        SCOPED_TRACE(savedFirst ? "saved before the change" : "a journal left at its name");
        test::TempDir state;
        const fs::path path = state.path() / "ched" / "j.journal";
        journal::JournalHeader h = header;
        h.original.clear();
        journal::JournalWriter writer(path, h, original);
        if (!savedFirst) state.write("ched/j.journal", "left by a ched long gone");
        writer.record(events[0].first, events[0].second);
        writer.prepare();
        writer.prepare();
        writer.record(events[1].first, events[1].second);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (unnamedFileIn(path.parent_path()) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const ino_t prepared = unnamedFileIn(path.parent_path());
        EXPECT_NE(prepared, 0u);
        if (savedFirst) writer.saved(saved);
        EXPECT_EQ(fs::exists(path), !savedFirst) << "named only at the first change";
        writer.textChanged();
        struct stat named {};
        ASSERT_EQ(::stat(path.c_str(), &named), 0);
        if (!savedFirst) { EXPECT_EQ(named.st_ino, prepared) << "the prepared file takes the name"; }
        writer.record(events[2].first, events[2].second);
        const journal::JournalReading reading = journal::decodeJournal(state.read("ched/j.journal"));
        ASSERT_TRUE(reading.contents) << reading.damage;
        EXPECT_EQ(reading.contents->header.original, original);
        EXPECT_TRUE(reading.contents->header.identity == (savedFirst ? saved : header.identity));
        EXPECT_EQ(reading.contents->events, events);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(Journal, ASecondSessionOnTheSameFileKeepsNone) {
    test::TempDir state;
    const fs::path path = state.path() / "ched" / "j.journal";
    journal::JournalWriter first(path, header);
    first.record(launch::KeyEvent::loopKey, launch::typedKey('a'));
    first.textChanged();
    first.flush();
    EXPECT_TRUE(journal::journalInUse(path));
    {
        journal::JournalWriter second(path, header);
        EXPECT_FALSE(second.trouble().empty());
        second.record(launch::KeyEvent::loopKey, 0x1F73);
        second.discard();
    }
    const journal::JournalReading reading = journal::decodeJournal(state.read("ched/j.journal"));
    ASSERT_TRUE(reading.contents) << reading.damage;
    EXPECT_EQ(reading.contents->events.size(), 1u);
}

// The lock is the user's alone: a file only the user may open, nothing another
// user's process can take first by its name (as a name of the system's
// sockets could be taken), and it goes with the process however it ends.
TEST(Journal, ItsLockIsTheUsersAlone) {
    test::TempDir state;
    const fs::path path = state.path() / "ched" / "j.journal";
    // An abstract socket named as the lock once was, bound first by anyone.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : path.string()) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "ched-journal-%016llx",
                                     static_cast<unsigned long long>(hash));
    const int squatter = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(squatter, reinterpret_cast<const sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)),
              0);
    {
        journal::JournalWriter writer(path, header);
        EXPECT_EQ(writer.trouble(), "");
        EXPECT_TRUE(journal::journalInUse(path));
        EXPECT_EQ(fs::status(state.path() / "ched" / "journals.lock").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
        writer.record(launch::KeyEvent::loopKey, launch::typedKey('a'));
        writer.textChanged();
        writer.flush();
        EXPECT_TRUE(fs::exists(path));
    }
    ::close(squatter);
    EXPECT_FALSE(journal::journalInUse(path)) << "the lock goes with its writer";
}

// A journal's name fits whatever the file's, and one left by another file
// under the same name is neither offered nor written over.
TEST(Journal, BelongsToItsOwnFileAlone) {
    test::TempDir dir, state;
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    EXPECT_LE(journal::journalPathFor(dir.path() / std::string(255, 'n')).filename().string().size(), 255u);
    const fs::path file = dir.write("notes.txt", "old\n");
    const fs::path journal = journal::journalPathFor(file);
    {
        journal::JournalWriter other(journal, header);  // header names /home/someone/notes.txt
        other.record(launch::KeyEvent::loopKey, launch::typedKey('a'));
        other.textChanged();
    }
    const std::string before = test::TempDir::readPath(journal);
    const editing::EditStart start = editing::beginEdit(disk::openForEditing(file, disk::systemIo()));
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_FALSE(start.recovering);
    EXPECT_FALSE(start.leave);
    EXPECT_TRUE(start.journalPath.empty());
    EXPECT_EQ(test::TempDir::readPath(journal), before);
}

TEST(Journal, ARecoveredSessionTakesTheJournalsOptionsAndText) {
    cli::EditOptions recorded;
    recorded.colour = "0x17";
    recorded.reverse = recorded.noBorder = recorded.bios = recorded.mono = true;
    recorded.flow = 2;
    recorded.window = "3,1,25,80";
    recorded.eol = "crlf";
    recorded.encoding = "cp437";
    journal::JournalHeader saved = header;
    saved.settings = editing::sessionSettings(recorded, true);
    cli::EditOptions now;
    disk::OpenedFile opened{"f.txt", "/tmp/f.txt", {}, "", "newer text\n", "/tmp/f.txt"};
    bool utf8 = false;
    editing::takeUpJournal(saved, now, opened, utf8);
    EXPECT_EQ(editing::sessionSettings(now, utf8), saved.settings);
    EXPECT_EQ(opened.bytes, header.original);
    EXPECT_TRUE(opened.identity == header.identity);
}

// The journal's options are read as the command line's are: a value ched does
// not take is named, and nothing is taken from the journal.
TEST(Journal, AnOptionTheJournalHoldsIsCheckedAsGivenOnTheCommandLine) {
    const struct {
        const char* settings;
        const char* message;
    } cases[] = {
        {"flow=abc\n", "--flow: bad number: abc"},
        {"flow=99999999999\n", "--flow: bad number: 99999999999"},
        {"flow=40\n", "flow must be 0 to 31"},
        {"colour=0x100\n", "--colour: bad number: 0x100"},
        {"reverse=yes\n", "--reverse: bad flag: yes (1 or 0)"},
        {"eol=cr\n", "--eol must be lf or crlf"},
    };
    for (const auto& c : cases) {
        journal::JournalHeader saved = header;
        saved.settings = c.settings;
        cli::EditOptions options;
        disk::OpenedFile opened{"f.txt", "/tmp/f.txt", {}, "", "newer text\n", "/tmp/f.txt"};
        bool utf8 = false;
        try {
            editing::takeUpJournal(saved, options, opened, utf8);
            ADD_FAILURE() << c.settings << " was taken";
        } catch (const std::invalid_argument& e) { EXPECT_EQ(std::string(e.what()), c.message); }
        EXPECT_EQ(editing::sessionSettings(options, utf8), editing::sessionSettings(cli::EditOptions{}, false))
            << c.settings;
        EXPECT_EQ(opened.bytes, "newer text\n");
    }
}

TEST(Journal, ASessionThatDiedSavingComesBackBeforeItsF9) {
    const std::vector<journal::JournalEvent> typed{{launch::KeyEvent::loopKey, console::keys::esc},
                                                   {launch::KeyEvent::loopKey, launch::typedKey('a')}};
    std::vector<journal::JournalEvent> saving = typed;
    saving.emplace_back(launch::KeyEvent::loopKey, console::keys::f9);
    EXPECT_EQ(editing::recoveredHistory(saving).keys(), editing::recoveredHistory(typed).keys());
    EXPECT_EQ(editing::recoveredHistory(typed).keys().size(), 2u);
}

// The one journal in the state directory once it holds at least n events.
fs::path journalWithEvents(const fs::path& state, std::size_t n) {
    for (int tries = 0; tries < 200; ++tries) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(state / "ched", ec)) {
            const journal::JournalReading reading = journal::decodeJournal(test::TempDir::readPath(entry.path()));
            if (reading.contents && reading.contents->events.size() >= n) return entry.path();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

constexpr char typed[] = "abc";

// Types into FILE as a session that dies: Esc, the letters, one undone F5.
void typeAndDie(const fs::path& file, const fs::path& state) {
    PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.string()});
    ASSERT_TRUE(ched.waitFor());
    ched.type(keys::esc);
    ched.type(typed);
    ched.type("\x1b[15~");  // F5
    ched.type("\x1a");      // Ctrl-Z
    ASSERT_FALSE(journalWithEvents(state, 6).empty());
    ::kill(ched.pid(), SIGKILL);
    EXPECT_EQ(ched.finish().signal, SIGKILL);
}

// The next `ched FILE`: recover (r), then F9.
test::PtyOutcome recoverAndSave(const fs::path& file, const fs::path& state) {
    PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.string()});
    EXPECT_TRUE(ched.waitFor("Recover, discard or quit?"));
    ched.type("r");  // the letter alone answers
    EXPECT_TRUE(ched.waitFor());
    ched.type(keys::f9);
    return ched.finish();
}

TEST(Recovery, AKilledSessionIsRecoveredKeyForKey) {
    const std::string expected = test::savedAfterTyping("old\nline\n", typed);
    for (const bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile ? "the file changed meanwhile" : "the file as it was");
        test::TempDir dir, state;
        const fs::path file = dir.write("f.txt", "old\nline\n");
        typeAndDie(file, state.path());
        if (changedMeanwhile) std::ofstream(file, std::ios::app) << "theirs\n";
        const test::PtyOutcome outcome = recoverAndSave(file, state.path());
        // The keys replay onto the text they were typed on, which then merges onto the file.
        EXPECT_EQ(dir.read("f.txt"), expected + (changedMeanwhile ? "theirs\n" : "")) << outcome.errors;
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(test::leftInState(state.path()).empty()) << "the journal goes once the text is kept";
    }
}

// A paste comes back from the journal as it was pasted: its tab a tab, where
// it went in (at the column of a line it went into, into the line its last
// line joined); characters the PC's set lacks, typed or pasted, with the
// codes the session gave them; the rows of a paragraph laid out anew after
// each key, which the host types as a paste of the line.
TEST(Recovery, APasteIsRecoveredAsPasted) {
    struct Case {
        std::string what, typed, shown, saved;
        bool ready = false;
        std::string file = "x\ny\n";
    };
    const std::string paragraph =
        "A paragraph long enough to take two rows of the window, whose words are pushed on "
        "to the next row by the words typed in front of them.";
    const Case cases[] = {
        {"lines", "\x1b[200~alpha\tbeta\n\x1b[201~Z", "x   Z", "alpha\tbeta\nx   Z\ny\n"},
        {"into a line", "\x1b[200~a\tb\x1b[201~Z", "bZ", "x   a\tbZ\ny\n"},
        {"the last line into the next", "\x1b[200~one\n\ttwo\x1b[201~Z", "twoZ", "one\n\ttwoZx\ny\n", true},
        {"characters the PC's set lacks", "€\x1b[200~“q”\x1b[201~Z", "€“q”Z", "x   €“q”Z\ny\n"},
        {"a paragraph's rows", "Typed first, ", "words are pushed on", "Typed first, " + paragraph + "\n", true,
         paragraph + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir, state;
        const fs::path file = dir.write("f.txt", c.file);
        {
            std::vector<std::string> env{"XDG_STATE_HOME=" + state.path().string()};
            if (c.ready) env.push_back("XDG_CONFIG_HOME=/nonexistent");
            PtyChed ched({file}, 25, 80, env);
            ASSERT_TRUE(ched.waitFor());
            if (!c.ready) ched.type(keys::esc);
            ched.send(c.typed);
            ASSERT_TRUE(ched.waitFor(c.shown));
            ::kill(ched.pid(), SIGKILL);
            EXPECT_EQ(ched.finish().signal, SIGKILL);
        }
        const test::PtyOutcome outcome = recoverAndSave(file, state.path());
        EXPECT_EQ(dir.read("f.txt"), c.saved) << outcome.errors;
    }
}

// The question counts the keys the user pressed, not those the host gave the
// editor for them (the start's, the Alt-G around a character beyond ASCII).
TEST(Recovery, TheQuestionCountsTheUsersKeys) {
    test::TempDir dir, state;
    const fs::path file = dir.write("f.txt", "x\ny\n");
    const std::vector<std::string> env{"XDG_STATE_HOME=" + state.path().string(), "XDG_CONFIG_HOME=/nonexistent"};
    {
        PtyChed ched({file}, 25, 80, env);
        ASSERT_TRUE(ched.waitFor());
        ched.type("ab\xC3\xA9");
        ASSERT_TRUE(ched.waitFor("ab"));
        ::kill(ched.pid(), SIGKILL);
        EXPECT_EQ(ched.finish().signal, SIGKILL);
    }
    PtyChed again({file}, 25, 80, env);
    EXPECT_TRUE(again.waitFor("3 keys typed"));
    again.type("q");
    again.finish();
}

// Keys killed a moment after they are shown are all in the journal.
TEST(Recovery, AKillJustAfterTheKeysLosesNone) {
    const std::string expected = test::savedAfterTyping("old\n", typed);
    test::TempDir dir, state;
    const fs::path file = dir.write("f.txt", "old\n");
    {
        PtyChed killed({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        ASSERT_TRUE(killed.typeInText(typed));
        ASSERT_TRUE(killed.waitFor(typed));
        ::kill(killed.pid(), SIGKILL);
        EXPECT_EQ(killed.finish().signal, SIGKILL);
    }
    EXPECT_EQ(recoverAndSave(file, state.path()).exitCode, 0);
    EXPECT_EQ(dir.read("f.txt"), expected);
}

// Keys typed after a Ctrl-S that could not save (the text went to the rescue,
// which holds what the journal's mark names) are offered after a kill.
TEST(Recovery, KeysTypedAfterACtrlSThatKeptTheTextElsewhereAreOffered) {
    test::TempDir dir, state;
    const fs::path file = dir.write("f.txt", "old\n");
    fs::permissions(file, fs::perms::owner_read);  // read-only: Ctrl-S keeps the text in f.txt.save
    {
        PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        ASSERT_TRUE(ched.waitFor());
        ched.type(keys::esc);
        ched.type("x");
        ched.type("\x13");  // Ctrl-S
        ASSERT_TRUE(ched.waitFor("Not saved"));
        ched.type("y");
        ASSERT_FALSE(journalWithEvents(state.path(), 3).empty());
        ::kill(ched.pid(), SIGKILL);
        EXPECT_EQ(ched.finish().signal, SIGKILL);
    }
    EXPECT_TRUE(fs::exists(dir.path() / "f.txt.save"));
    PtyChed again({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
    EXPECT_TRUE(again.waitFor("Recover, discard or quit?"));
    again.type("q\n");
    again.finish();
}

// The journal is found by the name given, whatever the name points to now;
// the recovered text then goes to the rescue, never merged into another file.
TEST(Recovery, AJournalIsFoundByTheNameGivenWhereverItPointsNow) {
    const std::string expected = test::savedAfterTyping("old\nline\n", typed);
    test::TempDir dir, state;
    const fs::path file = dir.write("f.txt", "old\nline\n");
    const fs::path other = dir.write("other.txt", "old\nline\nother\n");  // what a merge would take
    typeAndDie(file, state.path());
    fs::remove(file);
    fs::create_symlink(other, file);
    const test::PtyOutcome outcome = recoverAndSave(file, state.path());
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
    EXPECT_EQ(dir.read("f.txt.save"), expected);
    EXPECT_EQ(dir.read("other.txt"), "old\nline\nother\n");
    EXPECT_TRUE(test::leftInState(state.path()).empty());
}

// A journal whose keys end the editor before the last of them: F9 in the middle.
void makeUnfitting(const fs::path& journal) {
    const journal::JournalHeader kept = journal::decodeJournal(test::TempDir::readPath(journal)).contents->header;
    std::ofstream(journal, std::ios::binary | std::ios::trunc)
        << journal::encodeHeader(kept)
        << journal::encodeEvents(
               {{launch::KeyEvent::loopKey, console::keys::f9}, {launch::KeyEvent::loopKey, launch::typedKey('a')}});
}

// A journal whose flow option is the text given, its checksums whole.
std::function<void(const fs::path&)> withFlow(const std::string& flow) {
    return [flow](const fs::path& journal) {
        const journal::JournalContents kept = *journal::decodeJournal(test::TempDir::readPath(journal)).contents;
        journal::JournalHeader changed = kept.header;
        changed.settings = "flow=" + flow + "\n" + changed.settings;
        std::ofstream(journal, std::ios::binary | std::ios::trunc)
            << journal::encodeHeader(changed) << journal::encodeEvents(kept.events);
    };
}

// Where no journal can be kept (here its directory cannot be made), the screen
// says so while editing, and standard error again at the end.
TEST(Journal, NoJournalIsSaidWhileEditing) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n"), notADirectory = dir.write("state", "");
    PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + (notADirectory / "x").string()});
    ASSERT_TRUE(ched.typeInText("a"));
    EXPECT_TRUE(ched.waitFor("No journal kept"));
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("no journal was kept"), std::string::npos) << outcome.errors;
}

// A journal the disk cut short (its last chunk not whole) offers the keys
// before the cut, says so, and goes on from them.
TEST(Recovery, AJournalCutShortOffersTheKeysBeforeTheCut) {
    test::TempDir dir, state;
    const fs::path file = dir.write("f.txt", "old\n");
    {
        PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        ASSERT_TRUE(ched.typeInText("abc"));
        const fs::path journal = journalWithEvents(state.path(), 4);
        ASSERT_FALSE(journal.empty());
        ::kill(ched.pid(), SIGKILL);
        EXPECT_EQ(ched.finish().signal, SIGKILL);
        fs::resize_file(journal, fs::file_size(journal) - 2);  // the c's chunk cut
    }
    PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
    EXPECT_TRUE(ched.waitFor("cut short"));
    ched.type("r");
    EXPECT_TRUE(ched.waitFor());
    ched.type("d");
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(dir.read("f.txt"), test::savedAfterTyping("old\n", "abd"));
}

TEST(Recovery, AJournalThatWillNotDoIsReportedAndKeptAside) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        bool asked;  // the journal reads whole, so the question comes first
        const char* report;
    };
    const Case cases[] = {
        {"a byte of its last chunk changed",
         [](const fs::path& j) {
             std::string bytes = test::TempDir::readPath(j);
             bytes.back() ^= 0x01;
             std::ofstream(j, std::ios::binary | std::ios::trunc) << bytes;
         },
         false, "cannot be used"},
        {"keys that do not fit", makeUnfitting, true, "do not fit"},
        {"an option out of range", withFlow("99999999999"), true, "options cannot be used (--flow: bad number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir, state;
        const fs::path file = dir.write("f.txt", "old\n");
        typeAndDie(file, state.path());
        const fs::path journal = journalWithEvents(state.path(), 1);
        c.spoil(journal);
        PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
        if (c.asked) {
            ASSERT_TRUE(ched.waitFor("Recover, discard or quit?"));
            ched.type("r\n");
        } else {
            ASSERT_TRUE(ched.waitFor());
            ched.type(keys::f4);
        }
        const test::PtyOutcome outcome = ched.finish();
        EXPECT_NE(outcome.errors.find(c.report), std::string::npos) << outcome.errors;
        EXPECT_TRUE(fs::exists(journal.string() + ".damaged"));
        EXPECT_EQ(dir.read("f.txt"), "old\n");
    }
}

}  // namespace
