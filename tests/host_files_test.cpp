// The real file behind `ched FILE`: its text form, opening, staging and saving,
// with faults injected where the system cannot produce them on demand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fstream>
#include <set>

#include "disk/opened_file.h"
#include "disk/own_names.h"
#include "disk/saving.h"
#include "disk/signal_guard.h"
#include "editing/unedited_filing.h"
#include "pc/cp437.h"
#include "staging/row_breaks.h"
#include "staging/text_form.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using staging::Encoding;
using staging::LineEnds;

TEST(TextForm, RoundTripsKeepLineEndsAndCharacters) {
    struct Case {
        std::string name, content, staged;
        Encoding encoding;
    };
    for (const Case& c : {Case{"lf", "one\ntwo\n", "one\r\ntwo\r\n", Encoding::automatic},
                          {"crlf", "one\r\ntwo\r\n", "one\r\ntwo\r\n", Encoding::automatic},
                          {"cr", "one\rtwo\r", "one\r\ntwo\r\n", Encoding::automatic},
                          {"utf8", "caf\xC3\xA9 \xE2\x94\x80\n", "caf\x82 \xC4\r\n", Encoding::automatic},
                          {"Latin-1 found by itself", "caf\xE9\n", "caf\x82\r\n", Encoding::automatic},
                          {"cp437 forced", "caf\xC3\xA9\n", "caf\xC3\xA9\r\n", Encoding::cp437}}) {
        SCOPED_TRACE(c.name);
        const staging::StagedText staged = staging::stageText("f", c.content, c.encoding, std::nullopt, false);
        EXPECT_EQ(staged.bytes, c.staged);
        EXPECT_EQ(staging::fileForm(staged.bytes, staged), c.content);
    }
}

// The pieces tile the file in order, each editor byte names its own piece (a
// line end's CR and LF the same one), and edited lines take the commonest line end.
TEST(TextForm, PiecesTileTheFileAndTheCommonestLineEndWins) {
    struct Case {
        std::string content, staged;
        LineEnds lineEnds;
    };
    for (const Case& c : {Case{"", "", LineEnds::lf},
                          {"a\rb\r\nc\r", "a\r\nb\r\nc\r\n", LineEnds::cr},
                          {"\r\r\n\n\r", "\r\n\r\n\r\n\r\n", LineEnds::cr},
                          {"x\r\ny\nz\r\n\tw", "x\r\ny\r\nz\r\n\tw", LineEnds::crlf},
                          {"a\nb\r\n", "a\r\nb\r\n", LineEnds::lf},
                          {"\xC3\xA9\xE2\x94\x80\r\xF0\x9F\x98\x80", "\x82\xC4\r\n\xFD", LineEnds::cr}}) {
        SCOPED_TRACE(c.content);
        const staging::StagedText staged = staging::stageText("f", c.content, Encoding::automatic, std::nullopt, true);
        EXPECT_EQ(staged.bytes, c.staged);
        EXPECT_EQ(staged.lineEnds, c.lineEnds);
        std::string tiled;
        for (std::size_t i = 0; i < staged.bytes.size(); ++i) {
            ASSERT_LT(staged.pieceOf(i), staged.pieceCount());
            const staging::Piece piece = staged.piece(staged.pieceOf(i));
            const bool secondOfLineEnd = piece.lineEnd && staged.bytes[i] == '\n';
            EXPECT_EQ(staged.pieceOf(i), i == 0 ? 0 : staged.pieceOf(i - 1) + !secondOfLineEnd) << i;
            if (!secondOfLineEnd) {
                tiled += c.content.substr(piece.begin, piece.length);
                EXPECT_EQ(staged.firstByteOf(staged.pieceOf(i)), i) << i;
            }
        }
        EXPECT_EQ(tiled, c.content);
        EXPECT_EQ(staged.pieceCount(), staged.bytes.empty() ? 0 : staged.pieceOf(staged.bytes.size() - 1) + 1);
    }
}

TEST(TextForm, NewAndAsciiTextsFollowTheUsersLocale) {
    const staging::StagedText fresh = staging::stageText("f", "", Encoding::automatic, std::nullopt, true);
    EXPECT_EQ(staging::fileForm("a\x82\r\n", fresh), "a\xC3\xA9\n");  // typed é saved as UTF-8
    const staging::StagedText ascii = staging::stageText("f", "a\n", Encoding::automatic, std::nullopt, true);
    EXPECT_EQ(staging::fileForm("a\x82\r\n", ascii), "a\xC3\xA9\n");
    const staging::StagedText plainC = staging::stageText("f", "a\n", Encoding::automatic, std::nullopt, false);
    EXPECT_EQ(staging::fileForm("a\x82\r\n", plainC), "a\x82\n");
    const staging::StagedText raw = staging::stageText("f", "a\n", Encoding::cp437, LineEnds::crlf, true);
    EXPECT_EQ(staging::fileForm("a\x82\r\n", raw), "a\x82\r\n");
}

// Latin-1: each character beyond ASCII is its code page 437 one, or a code
// given to it where code page 437 has none; typed ones go back as Latin-1.
TEST(TextForm, Latin1IsReadAndWrittenAsLatin1) {
    const staging::StagedText staged = staging::stageText("f", "caf\xE9 \xA4\n", Encoding::latin1, std::nullopt, true);
    EXPECT_EQ(staged.bytes, "caf\x82 \xFD\r\n");
    EXPECT_EQ(staging::howRead(staged), "Latin-1");
    EXPECT_EQ(staging::fileForm("\x82\x9C\xFD\r\n", staged), "\xE9\xA3\xA4\n");  // \u00e9, \u00a3 and \u00a4
}

// Each character code page 437 lacks is given a code of its own, the first
// free one of those to give (which a character of its own takes back only
// where no other took it first); once none is free, the placeholder.
TEST(TextForm, CharactersCodePage437LacksGetCodesOfTheirOwn) {
    const std::string file = "smile \xF0\x9F\x98\x80 \xC4\x8C \xC2\xB2 \xF0\x9F\x98\x80\n";  // 😀 Č ² 😀
    const staging::StagedText staged = staging::stageText("f", file, Encoding::automatic, std::nullopt, true);
    EXPECT_EQ(staged.bytes, "smile \xFD \xFC \xFB \xFD\r\n");
    EXPECT_EQ(staging::fileForm(staged.bytes, staged), file);
    EXPECT_EQ(staging::typedForm(0xFC, staged), "\xC4\x8C");

    std::string many;  // more characters than there are codes to give
    for (char32_t c = U'\u4E00'; c < U'\u4E00' + 80; ++c) many += pc::utf8(c);
    const std::string bytes = staging::stageText("f", many, Encoding::automatic, std::nullopt, true).bytes;
    EXPECT_EQ(std::set<char>(bytes.begin(), bytes.end() - 2).size(), staging::CharacterMap::codesToGive().size());
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFE\xFE");
}

// A file neither ASCII nor UTF-8 is read in the encoding found for it.
TEST(TextForm, TheEncodingIsFoundByItself) {
    using enum staging::Charset;
    struct Case {
        std::string content;
        staging::Charset charset;
        std::string staged;
    };
    for (const Case& c : {
             Case{"Der B\xE4r und die M\xFCller sa\xDF"
                  "en am \xDC"
                  "fer.\n",
                  latin1,
                  "Der B\x84r und die M\x81ller sa\xE1"
                  "en am \x9A"
                  "fer.\r\n"},
             {"\x93quoted\x94 costs \x80 5\n", windows1252, "\xFDquoted\xFC costs \xFB 5\r\n"},
             {"caf\xE9 \x85\n", windows1252, "caf\x82 \xFD\r\n"},  // 0x80-0x9F: not Latin-1's controls
             {"\xC9\xCD\xCD\xBB\r\n\xBA hi \xBA\r\n\xC8\xCD\xCD\xBC\r\n", cp437,
              "\xC9\xCD\xCD\xBB\r\n\xBA hi \xBA\r\n\xC8\xCD\xCD\xBC\r\n"},  // a PC's box, CR LF
         }) {
        SCOPED_TRACE(c.content);
        const staging::StagedText staged = staging::stageText("f", c.content, Encoding::automatic, std::nullopt, true);
        EXPECT_EQ(staged.charset(), c.charset);
        EXPECT_EQ(staged.bytes, c.staged);
        EXPECT_EQ(staging::fileForm(staged.bytes, staged), c.content);
    }
}

TEST(TextForm, Refusals) {
    EXPECT_THROW(staging::stageText("f", std::string("a\0b", 3), Encoding::automatic, std::nullopt, true),
                 disk::HostFileError);
    EXPECT_THROW(staging::stageText("f", "caf\xE9\n", Encoding::utf8, std::nullopt, true), disk::HostFileError);
    try {
        staging::stageText("f", std::string("abc\0", 4), Encoding::automatic, std::nullopt, true);
    } catch (const disk::HostFileError& e) { EXPECT_EQ(std::string(e.what()), "f: binary file: NUL at byte 3"); }
}

// Rescues are known by their names alone: look-alikes are not rescues, a gap
// is the first free name, and a directory that can be searched but not listed
// gives the same answers.
// The ready start ends a long line's rows before a blank: the last that leaves
// the row no wider than the width (its own first column never, which would
// leave the row empty); a row without one is cut where the editor cuts it.
TEST(TextForm, LongLinesRowsEndBeforeABlank) {
    struct Case {
        std::string what, file;
        std::vector<std::size_t> breaks;
    } cases[] = {
        {"short lines are left alone", "ab cd\nef\n", {}},
        {"the last blank that fits", "aaa bbb ccc ddd\n", {7}},
        {"a blank where the row is full", "aaaaaaaaaa bb\n", {10}},
        {"a word longer than a row is cut", "aa bbbbbbbbbbbbbbbbbbbbbbb c\n", {2}},
        {"a leading blank never leaves a row empty", " bbbbbbbbbbbbbbbb\n", {}},
        {"a tab counts to its stop", "a\tb cc dd\n", {3}},
        {"a page mark's line is the editor's", "aaa bbb\f\accc ddd\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(staging::rowBreaks(c.file, 10, 8, false), c.breaks) << c.what;
}

TEST(OwnNames, RescuesBesideAFileAndTheFirstFreeName) {
    test::TempDir dir;
    for (const char* name : {"f.txt.save", "f.txt.save.2", "f.txt.save.02", "f.txt.save.x", "f.txt.saved",
                             "f.txt.save.1000", "g.txt.save.1"})
        dir.write(name, "");
    const fs::path file = dir.path() / "f.txt";
    for (const fs::perms mode : {fs::perms::owner_all, fs::perms::owner_write | fs::perms::owner_exec}) {
        fs::permissions(dir.path(), mode);
        EXPECT_EQ(disk::rescuesOf(file),
                  (std::vector<fs::path>{dir.path() / "f.txt.save", dir.path() / "f.txt.save.2"}));
        EXPECT_EQ(disk::freeRescueName(file), dir.path() / "f.txt.save.1");
    }
    fs::permissions(dir.path(), fs::perms::owner_all);
}

// The editor's filed length is a word: a text past 32,767 bytes is filed, not refused.
TEST(UneditedFiling, FilesATextPast32767Bytes) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += std::string(70, 'x') + "\r\n";
    const std::optional<std::string> filed =
        editing::UneditedFiling(startup::sessionArgsFor(test::optionWord(), {0, 0, 24, 79}))(text);
    ASSERT_TRUE(filed);
    EXPECT_EQ(*filed, text);
}

TEST(OpenedFile, RefusalsAndReadOnlyFiles) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "sub");
    EXPECT_THROW(disk::openForEditing(dir.path() / "sub", disk::systemIo()), disk::HostFileError);
    EXPECT_THROW(disk::openForEditing(dir.path() / "missing" / "f.txt", disk::systemIo()), disk::HostFileError);
    EXPECT_FALSE(disk::openForEditing(dir.path() / "new.txt", disk::systemIo()).identity.exists);
    const fs::path locked = dir.write("locked.txt", "x");
    ::chmod(locked.c_str(), 0444);
    const disk::OpenedFile opened = disk::openForEditing(locked, disk::systemIo());
    EXPECT_EQ(opened.bytes, "x");
    EXPECT_EQ(opened.readOnly, "it is read-only");
}

// The system, but for one call that fails once as told (or, for mkstemp in one
// directory, always).
class FaultyIo : public disk::HostIo {
public:
    enum class Fault {
        none,
        write,
        writeSilentlyShort,
        fsync,
        rename,
        everyMkstempIn,
        raiseStop,
        secondWriteHalfway,
        reserve,
        attributes
    };
    Fault fault = Fault::none;
    fs::path where;  // the directory whose mkstemp fails
    ssize_t write(int fd, const void* bytes, std::size_t n) override {
        if (fires(Fault::raiseStop)) std::raise(SIGTERM);
        if (fault == Fault::secondWriteHalfway && ++writes_ == 2) return HostIo::write(fd, bytes, n / 2);
        if (fault == Fault::secondWriteHalfway && writes_ == 3) return (fault = Fault::none, errno = ENOSPC, -1);
        if (fires(Fault::write)) return (errno = ENOSPC, -1);
        if (fault == Fault::writeSilentlyShort) return static_cast<ssize_t>(n);
        return HostIo::write(fd, bytes, n);
    }
    int fsync(int fd) override { return fires(Fault::fsync) ? (errno = EIO, -1) : HostIo::fsync(fd); }
    int rename(const char* from, const char* to) override {
        return fires(Fault::rename) ? (errno = EPERM, -1) : HostIo::rename(from, to);
    }
    int reserve(int fd, off_t length) override {
        return fires(Fault::reserve) ? (errno = ENOSPC, -1) : HostIo::reserve(fd, length);
    }
    ssize_t attributeNamesSize(const char* path) override {
        return fault == Fault::attributes ? 16 : HostIo::attributeNamesSize(path);
    }
    int mkstemp(char* pattern) override {
        if (fault == Fault::everyMkstempIn && fs::path(pattern).parent_path() == where) return (errno = EROFS, -1);
        return HostIo::mkstemp(pattern);
    }

private:
    int writes_ = 0;
    bool fires(Fault f) {
        if (fault != f) return false;
        fault = Fault::none;
        return true;
    }
};

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

// A save that fails anywhere keeps the text in FILE.save, leaves FILE whole
// and leaves no temporary beside it.
TEST(Saving, FailuresKeepTheTextBesideTheFile) {
    for (FaultyIo::Fault fault : {FaultyIo::Fault::write, FaultyIo::Fault::fsync, FaultyIo::Fault::rename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        test::TempDir dir;
        const fs::path file = dir.write("f.txt", "old text\n");
        const disk::OpenedFile opened = disk::openForEditing(file, disk::systemIo());
        FaultyIo io;
        io.fault = fault;
        const disk::SaveOutcome outcome = disk::saveText(opened, "new text\n", io);
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.reason.empty());
        EXPECT_EQ(dir.read("f.txt"), "old text\n");
        EXPECT_EQ(outcome.keptIn, fs::path(file.string() + ".save"));
        EXPECT_EQ(dir.read("f.txt.save"), "new text\n");
        EXPECT_EQ(entries(dir.path()), 2u);
    }
}

// A file with extended attributes is written in place, keeping them with its
// inode; where the disk has no room for the text there, nothing of the file
// changes and the text is kept beside it.
TEST(Saving, AFileWrittenInPlaceIsKeptWholeWithoutRoom) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old text\n");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    FaultyIo io;
    io.fault = FaultyIo::Fault::attributes;
    EXPECT_TRUE(disk::saveText(disk::openForEditing(file, disk::systemIo()), "new text\n", io).saved);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, its attributes kept";
    EXPECT_EQ(dir.read("f.txt"), "new text\n");

    const fs::path linked = dir.write("linked.txt", "old\n");
    ASSERT_EQ(::link(linked.c_str(), (dir.path() / "link.txt").c_str()), 0);
    io.fault = FaultyIo::Fault::reserve;
    const disk::SaveOutcome outcome = disk::saveText(disk::openForEditing(linked, disk::systemIo()), "new\n", io);
    EXPECT_FALSE(outcome.saved);
    EXPECT_NE(outcome.reason.find("no room for the new text"), std::string::npos) << outcome.reason;
    EXPECT_EQ(dir.read("linked.txt"), "old\n");
    EXPECT_EQ(dir.read("linked.txt.save"), "new\n");
}

TEST(Saving, WhereNothingCanBeWrittenBesideTheFileTheStateDirectoryKeepsIt) {
    test::TempDir dir, state;
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    const fs::path file = dir.write("f.txt", "old\n");
    const disk::OpenedFile opened = disk::openForEditing(file, disk::systemIo());
    FaultyIo io;
    io.fault = FaultyIo::Fault::everyMkstempIn;
    io.where = dir.path();
    const disk::SaveOutcome outcome = disk::saveText(opened, "new\n", io);
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.keptIn.parent_path(), state.path() / "ched");
    EXPECT_EQ(test::TempDir::readPath(outcome.keptIn), "new\n");
    EXPECT_EQ(dir.read("f.txt"), "old\n");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(Saving, OutsideChangesAndReadOnlyFilesAreNeverOverwritten) {
    test::TempDir dir;
    const fs::path changed = dir.write("changed.txt", "old\n");
    const disk::OpenedFile before = disk::openForEditing(changed, disk::systemIo());
    std::ofstream(changed, std::ios::app) << "theirs\n";
    const disk::SaveOutcome outcome = disk::saveText(before, "mine\n", disk::systemIo());
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(dir.read("changed.txt"), "old\ntheirs\n");
    EXPECT_EQ(dir.read("changed.txt.save"), "mine\n");

    const fs::path created = dir.path() / "created.txt";
    const disk::OpenedFile fresh = disk::openForEditing(created, disk::systemIo());
    dir.write("created.txt", "theirs\n");
    EXPECT_FALSE(disk::saveText(fresh, "mine\n", disk::systemIo()).saved);
    EXPECT_EQ(dir.read("created.txt"), "theirs\n");

    const fs::path locked = dir.write("locked.txt", "old\n");
    ::chmod(locked.c_str(), 0444);
    const disk::SaveOutcome refused =
        disk::saveText(disk::openForEditing(locked, disk::systemIo()), "mine\n", disk::systemIo());
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.reason, "it is read-only");
    EXPECT_EQ(dir.read("locked.txt"), "old\n");
    EXPECT_EQ(dir.read("locked.txt.save"), "mine\n");
}

// A session keeps one rescue: the same text writes nothing, a new one
// replaces it; a rescue someone else changed meanwhile is left as they made
// it, and the text goes to a new one.
TEST(Saving, ASessionKeepsOneRescueUpToDate) {
    test::TempDir dir;
    const fs::path name = dir.write("r.txt", "old\n");
    disk::SessionRescue rescue;
    const auto inode = [](const fs::path& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_ino;
    };
    const fs::path first = rescue.keep(name, "one\n", disk::systemIo());
    EXPECT_EQ(first, dir.path() / "r.txt.save");
    const ino_t written = inode(first);
    EXPECT_EQ(rescue.keep(name, "one\n", disk::systemIo()), first);
    EXPECT_EQ(inode(first), written) << "the same text is not written again";
    EXPECT_EQ(rescue.keep(name, "two\n", disk::systemIo()), first);
    EXPECT_EQ(dir.read("r.txt.save"), "two\n");
    dir.write("r.txt.save", "theirs\n");
    EXPECT_EQ(rescue.keep(name, "three\n", disk::systemIo()), dir.path() / "r.txt.save.1");
    EXPECT_EQ(dir.read("r.txt.save"), "theirs\n");
    EXPECT_EQ(dir.read("r.txt.save.1"), "three\n");
    EXPECT_EQ(dir.read("r.txt"), "old\n");
}

// Rewrites the file's bytes, same size, and sets its modification time back,
// once the clock the file system stamps with has moved past its last change.
void rewriteQuietly(const fs::path& file) {
    struct stat before {};
    ::stat(file.c_str(), &before);
    timespec now{};
    do ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    while (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec == before.st_ctim.tv_nsec);
    std::ofstream(file, std::ios::in | std::ios::out) << "OLD";
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// Changes that leave the modification time as it was are found all the same.
TEST(Saving, QuietOutsideChangesAreNeverOverwritten) {
    struct Case {
        const char* name;
        void (*change)(const fs::path&);
        const char* reason;
        bool rootOnly = false;  // only root may give a file away
    };
    const char* const accessChanged = "its owner or permissions changed since it was opened";
    const Case cases[] = {
        {"made read-only", [](const fs::path& f) { ::chmod(f.c_str(), 0444); }, accessChanged},
        {"mode changed", [](const fs::path& f) { ::chmod(f.c_str(), 0600); }, accessChanged},
        {"owner changed", [](const fs::path& f) { ::chown(f.c_str(), 65534, 65534); }, accessChanged, true},
        {"rewritten, time set back", rewriteQuietly, "another program changed it since it was opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootOnly && ::geteuid() != 0) continue;
        test::TempDir dir;
        const fs::path file = dir.write("f.txt", "old\n");
        ::chmod(file.c_str(), 0644);
        const disk::OpenedFile opened = disk::openForEditing(file, disk::systemIo());
        c.change(file);
        const std::string before = dir.read("f.txt");
        const disk::SaveOutcome outcome = disk::saveText(opened, "mine\n", disk::systemIo());
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(dir.read("f.txt"), before);
        EXPECT_EQ(dir.read("f.txt.save"), "mine\n");
    }
}

TEST(Saving, KeepsLinksOwnersAndModes) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    ::chmod(file.c_str(), 0640);
    fs::create_hard_link(file, dir.path() / "other-name.txt");
    const bool root = ::geteuid() == 0;
    if (root) ::chown(file.c_str(), 65534, 65534);
    EXPECT_TRUE(disk::saveText(disk::openForEditing(file, disk::systemIo()), "new\n", disk::systemIo()).saved);
    EXPECT_EQ(dir.read("other-name.txt"), "new\n");  // the hard link still shares the text
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) { EXPECT_EQ(st.st_uid, 65534u); }
    EXPECT_EQ(entries(dir.path()), 2u);

    fs::create_symlink("target.txt", dir.path() / "dangling.txt");
    EXPECT_TRUE(
        disk::saveText(disk::openForEditing(dir.path() / "dangling.txt", disk::systemIo()), "made\n", disk::systemIo())
            .saved);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.txt"));
    EXPECT_EQ(dir.read("target.txt"), "made\n");

    const fs::path gone = dir.write("gone.txt", "old\n");
    const disk::OpenedFile opened = disk::openForEditing(gone, disk::systemIo());
    fs::remove(gone);
    EXPECT_TRUE(disk::saveText(opened, "again\n", disk::systemIo()).saved);  // deleted meanwhile: written anew
    EXPECT_EQ(dir.read("gone.txt"), "again\n");
}

// A text given in parts (a big file's sections, none copied whole) is saved
// as the parts joined: by a rename, in place beside a hard link, and in the
// rescue of a file that may not take it.
TEST(Saving, ATextInPartsIsSavedJoined) {
    const disk::TextParts parts{{"first line\n", "", "second ", "line\n"}};
    const std::string joined = "first line\nsecond line\n";
    enum class Way { rename, inPlace, rescue };
    for (const Way way : {Way::rename, Way::inPlace, Way::rescue}) {
        SCOPED_TRACE(static_cast<int>(way));
        test::TempDir dir;
        const fs::path file = dir.write("f.txt", "old\n");
        if (way == Way::inPlace) fs::create_hard_link(file, dir.path() / "link.txt");
        if (way == Way::rescue) ::chmod(file.c_str(), 0444);
        disk::SessionRescue rescue;
        const disk::OpenedFile opened = disk::openForEditing(file, disk::systemIo());
        const disk::SaveOutcome outcome = disk::saveText(opened, parts, disk::systemIo(), rescue, opened.identity);
        EXPECT_EQ(outcome.saved, way != Way::rescue);
        EXPECT_EQ(dir.read(way == Way::rescue ? "f.txt.save" : "f.txt"), joined);
        if (way == Way::inPlace) { EXPECT_EQ(dir.read("link.txt"), joined); }
    }
}

// A file saved in place that fails half-way gets its old bytes back, in every link.
// A new file gets the mode the user's file-creation mask leaves of 0666, and
// learning the mask leaves it as it was.
TEST(Saving, ANewFileFollowsTheFileCreationMask) {
    const struct { mode_t mask, mode; } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
    test::TempDir dir;
    const mode_t before = ::umask(0);
    for (const auto& c : cases) {
        ::umask(c.mask);
        const fs::path file = dir.path() / ("new-" + std::to_string(c.mask) + ".txt");
        EXPECT_TRUE(disk::saveText(disk::openForEditing(file, disk::systemIo()), "new\n", disk::systemIo()).saved);
        struct stat st {};
        ::stat(file.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.mask;
        EXPECT_EQ(::umask(c.mask), c.mask);
    }
    ::umask(before);
}

TEST(Saving, AnInPlaceWriteFailingHalfWayPutsTheOldBytesBack) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old text\n");
    fs::create_hard_link(file, dir.path() / "link.txt");
    FaultyIo io;
    io.fault = FaultyIo::Fault::secondWriteHalfway;  // the first is the complete copy
    const disk::SaveOutcome outcome =
        disk::saveText(disk::openForEditing(file, disk::systemIo()), "a longer new text\n", io);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(dir.read("f.txt"), "old text\n");
    EXPECT_EQ(dir.read("link.txt"), "old text\n");
    EXPECT_EQ(dir.read("f.txt.save"), "a longer new text\n");
}

TEST(Saving, AStopArrivingMidSaveWaitsForTheSaveToFinish) {
    test::TempDir dir;
    const fs::path file = dir.write("f.txt", "old\n");
    disk::SignalGuard guard;
    FaultyIo io;
    io.fault = FaultyIo::Fault::raiseStop;
    EXPECT_TRUE(disk::saveText(disk::openForEditing(file, disk::systemIo()), "new\n", io).saved);
    EXPECT_EQ(disk::SignalGuard::stopSignal(), SIGTERM);
    EXPECT_EQ(dir.read("f.txt"), "new\n");
    EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
