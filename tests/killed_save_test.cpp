// A session killed at any step of its save leaves nothing stale behind and
// loses nothing: its temporary is cleared (or kept as a rescue when its text
// is nowhere else), and its journal is offered again exactly when the text
// did not reach the file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "disk/own_names.h"
#include "disk/stale_temporaries.h"
#include "editing/filing.h"
#include "editing/recovery.h"
#include "launch/key_script.h"
#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// The system, but the process dies at the nth call: before it, or after it
// (a write then having written only half its bytes).
class KillingIo : public disk::HostIo {
    template <typename Call>
    auto step(Call call) {
        if (++calls_ == n_ && !after_) std::raise(SIGKILL);
        const auto result = call();
        if (calls_ == n_) std::raise(SIGKILL);
        return result;
    }

public:
    KillingIo(int n, bool after) : n_(n), after_(after) {}
    int open(const char* path, int flags, mode_t mode) override {
        return step([&] { return HostIo::open(path, flags, mode); });
    }
    int mkstemp(char* pattern) override {
        return step([&] { return HostIo::mkstemp(pattern); });
    }
    ssize_t read(int fd, void* bytes, std::size_t n) override {
        return step([&] { return HostIo::read(fd, bytes, n); });
    }
    ssize_t write(int fd, const void* bytes, std::size_t n) override {
        return step([&] { return HostIo::write(fd, bytes, calls_ == n_ && after_ ? n / 2 : n); });
    }
    int fsync(int fd) override {
        return step([&] { return HostIo::fsync(fd); });
    }
    int close(int fd) override {
        return step([&] { return HostIo::close(fd); });
    }
    int fchmod(int fd, mode_t mode) override {
        return step([&] { return HostIo::fchmod(fd, mode); });
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return step([&] { return HostIo::fchown(fd, owner, group); });
    }
    int ftruncate(int fd, off_t length) override {
        return step([&] { return HostIo::ftruncate(fd, length); });
    }
    int rename(const char* from, const char* to) override {
        return step([&] { return HostIo::rename(from, to); });
    }

private:
    int n_, calls_ = 0;
    bool after_;
};

const std::string oldText = "old\n", newText = std::string(100000, 'n') + "\n";

// Runs a session's save in a child killed at the nth system call of it;
// false when the save ran to its end without meeting the nth call.
bool killedSaving(const fs::path& file, int n, bool after) {
    const disk::OpenedFile opened = disk::openForEditing(file, disk::systemIo());
    const pid_t child = ::fork();
    if (child == 0) {
        journal::JournalWriter journal(journal::journalPathFor(journal::journalName(file)),
                                       {1765600000, opened.target.string(), opened.identity, "", opened.bytes,
                                        journal::journalName(file).string()});
        journal.record(launch::KeyEvent::loopKey, launch::typedKey('a'));
        journal.textChanged();
        KillingIo io(n, after);
        disk::SessionRescue rescue;
        editing::keepFiledText(
            opened,
            [&opened] {
                return origins::SavedText{opened.bytes, {}};
            },
            {{{newText}}, {}}, 0, &journal, rescue, io);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

TEST(KilledSave, AtAnyStepLeavesNothingStaleAndLosesNothing) {
    for (const bool hardLinked : {false, true}) {
        for (const bool after : {false, true}) {
            bool killed = true;
            int kills = 0;
            for (int n = 1; killed; ++n) {
                SCOPED_TRACE(std::string(hardLinked ? "in place, " : "renamed, ") + (after ? "after" : "before") +
                             " system call " + std::to_string(n));
                test::TempDir dir, state;
                ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
                const fs::path file = dir.write("f.txt", oldText);
                if (hardLinked) fs::create_hard_link(file, dir.path() / "link.txt");  // written in place
                const fs::path journal = journal::journalPathFor(journal::journalName(file));
                killed = killedSaving(file, n, after);
                kills += killed ? 1 : 0;
                const disk::OpenedFile reopened = disk::openForEditing(file, disk::systemIo());
                disk::clearStaleTemporaries(reopened, disk::systemIo());
                const editing::LeftJournal left = editing::lookForJournal(reopened);
                ::unsetenv("XDG_STATE_HOME");
                for (const auto& entry : fs::directory_iterator(dir.path()))
                    EXPECT_FALSE(entry.path().filename().string().starts_with(".f.txt.ched-")) << entry.path();
                const bool saved = dir.read("f.txt") == newText;
                const bool rescued = fs::exists(dir.path() / "f.txt.save") && dir.read("f.txt.save") == newText;
                // Written in place, a kill mid-write leaves the file part new: the complete copy is then the rescue.
                EXPECT_TRUE(saved || dir.read("f.txt") == oldText || (hardLinked && rescued))
                    << "the file is old or new";
                EXPECT_EQ(left.offered.has_value(), !saved && !rescued) << "offered exactly when the text is not kept";
                EXPECT_EQ(fs::exists(journal), left.offered.has_value());
            }
            EXPECT_GE(kills, 5) << "a save makes a handful of system calls, each one killed in turn";
        }
    }
}

// Only a temporary no live session holds goes; the next `ched FILE` clears it.
TEST(KilledSave, ALiveSessionsTemporaryStaysAndAStaleOneGoesAtTheNextStart) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", oldText);
    {
        disk::TempFile live(disk::systemIo(), disk::tempPatternBeside(file));
        live.write("live text\n");
        EXPECT_TRUE(
            disk::clearStaleTemporaries(disk::openForEditing(file, disk::systemIo()), disk::systemIo()).empty());
        EXPECT_TRUE(fs::exists(live.path()));
        live.keep();  // as if its session were killed
    }
    dir.write(".f.txt.ched-AbC123", oldText);  // the file's own text: simply removed
    test::PtyChed ched({file});
    EXPECT_TRUE(ched.waitFor());
    ched.type(test::keys::f4);
    const test::PtyOutcome outcome = ched.finish();
    EXPECT_NE(outcome.errors.find("it is kept in " + (dir.path() / "f.txt.save").string()), std::string::npos)
        << outcome.errors;
    EXPECT_EQ(dir.read("f.txt.save"), "live text\n");
    EXPECT_EQ(dir.read("f.txt"), oldText);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2);
}

}  // namespace
