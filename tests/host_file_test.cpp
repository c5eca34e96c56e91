// The real file behind `ched FILE`: line ends, character sets, refusals and the safe save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/host_file.h"
#include "support.h"

namespace {

using app::Encoding;
using app::LineEnds;

// The text as the editor files it back: unchanged, CR LF lines, ^Z padding.
std::string filedBack(const std::string& staged) { return staged + std::string(128 - staged.size() % 128, '\x1A'); }

// Each case stages the file, checks the editor bytes, then pads them with filedBack and checks
// that unstaging gives back the exact original; for example, the 10 staged bytes of
// "one\r\ntwo\r\n" get 118 ^Z bytes, making 128.
TEST(HostFile, RoundTripsKeepLineEndsAndCharacters) {
    struct Case {
        std::string name, content, staged;
        Encoding encoding;
    };
    // In the last two cases a byte that is not valid UTF-8 is passed through unchanged, and
    // forcing cp437 leaves even valid UTF-8 bytes as they are.
    for (const Case& c : {Case{"lf", "one\ntwo\n", "one\r\ntwo\r\n", Encoding::automatic},
                          {"crlf", "one\r\ntwo\r\n", "one\r\ntwo\r\n", Encoding::automatic},
                          {"utf8", "caf\xC3\xA9 \xE2\x94\x80\n", "caf\x82 \xC4\r\n", Encoding::automatic},
                          {"latin1 bytes pass as they are", "caf\xE9\n", "caf\xE9\r\n", Encoding::automatic},
                          {"cp437 forced", "caf\xC3\xA9\n", "caf\xC3\xA9\r\n", Encoding::cp437}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir.write("f.txt", c.content);
        // With no line end given, the file's own line ends are kept when it is filed back.
        const app::StagedText staged = app::stageText(file, c.encoding, std::nullopt);
        EXPECT_EQ(staged.bytes, c.staged);
        EXPECT_EQ(app::unstageText(filedBack(staged.bytes), staged), c.content);
    }
}

TEST(HostFile, NewFilesGetLfUnlessToldOtherwise) {
    test::TempDir dir;
    // A path that does not exist still stages, marked as not existing, and files back with LF.
    const app::StagedText fresh = app::stageText(dir.path() / "new.txt", Encoding::automatic, std::nullopt);
    EXPECT_FALSE(fresh.exists);
    EXPECT_EQ(app::unstageText(filedBack("a\r\n"), fresh), "a\n");
    const auto file = dir.write("f.txt", "a\nb\n");
    // Forcing CR LF turns a file written with LF into CR LF when it is filed back.
    const app::StagedText forced = app::stageText(file, Encoding::automatic, LineEnds::crlf);
    EXPECT_EQ(app::unstageText(filedBack(forced.bytes), forced), "a\r\nb\r\n");
}

TEST(HostFile, CharactersOutsideCodePage437AreRefused) {
    test::TempDir dir;
    // A four-byte UTF-8 character has no code page 437 equivalent, so staging throws rather than
    // losing it.
    const auto file = dir.write("f.txt", "smile \xF0\x9F\x98\x80\n");
    EXPECT_THROW(app::stageText(file, Encoding::automatic, std::nullopt), app::HostFileError);
    const auto latin = dir.write("g.txt", "caf\xE9\n");
    // With UTF-8 forced, a lone Latin-1 byte is invalid and is refused.
    EXPECT_THROW(app::stageText(latin, Encoding::utf8, std::nullopt), app::HostFileError);
}

TEST(HostFile, RefusesWhatCannotBeEditedOrSaved) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    EXPECT_THROW(app::checkEditable(dir.path() / "sub"), app::HostFileError);
    // A path whose parent directory is missing is refused, but a new file in an existing directory
    // is not.
    EXPECT_THROW(app::checkEditable(dir.path() / "missing" / "f.txt"), app::HostFileError);
    EXPECT_NO_THROW(app::checkEditable(dir.path() / "new.txt"));
}

TEST(HostFile, SavingReplacesTheFileAndKeepsItsPermissions) {
    test::TempDir dir;
    const auto file = dir.write("f.txt", "old");
    ::chmod(file.c_str(), 0640);
    app::saveAtomically(file, "new", file);
    EXPECT_EQ(dir.read("f.txt"), "new");
    struct stat st {};
    ::stat(file.c_str(), &st);
    // Only the permission bits are compared, and they must survive the replacement.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

TEST(HostFile, StatusMessages) {
    EXPECT_EQ(app::statusMessage(6), "too big for the editor (60,456 bytes or more)");
    EXPECT_EQ(app::statusMessage(207), "too big for the editor's buffer in this window");
    EXPECT_EQ(app::statusMessage(47), "drive Q: is not valid");
    EXPECT_EQ(app::statusMessage(5), "access denied");
}

}  // namespace
