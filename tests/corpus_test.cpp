// Real-world files opened with `ched FILE` in a pseudo-terminal and filed at
// once with F9: each comes back byte for byte, or is refused with a message and
// left as it was.
#include <gtest/gtest.h>

#include <iostream>

#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// Files from Debian packages the project installs or that every system has.
const char* const systemFiles[] = {
    "/usr/share/common-licenses/Apache-2.0",
    "/usr/share/common-licenses/BSD",
    "/usr/share/common-licenses/GPL-3",
    "/usr/share/common-licenses/LGPL-2.1",
    "/usr/share/common-licenses/MPL-2.0",
    "/usr/share/common-licenses/Artistic",
    "/usr/include/limits.h",
    "/usr/include/stdint.h",
    "/usr/include/errno.h",
    "/usr/include/assert.h",
    "/usr/include/ctype.h",
    "/usr/include/string.h",
    "/usr/include/unistd.h",
    "/usr/include/curses.h",
    "/usr/include/iconv.h",
    "/usr/lib/x86_64-linux-gnu/cmake/GTest/GTestTargets.cmake",
    "/etc/adduser.conf",
    "/etc/debconf.conf",
    "/etc/gai.conf",
    "/etc/mke2fs.conf",
    "/etc/nsswitch.conf",
    "/etc/sysctl.conf",
    "/etc/services",
    "/etc/protocols",
    "/etc/bash.bashrc",
    "/etc/profile",
    "/etc/inputrc",
    "/usr/share/doc/liblzma-dev/examples/Makefile",
    "/usr/share/doc/git/contrib/subtree/Makefile",
    "/usr/bin/ldd",
    "/usr/bin/zdiff",
};

// Turns each \n into \r\n, so "a\nb" becomes "a\r\nb"; a \r already before a \n is kept, giving
// \r\r\n.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Files made for the cases real ones may miss.
std::vector<std::pair<std::string, std::string>> madeFiles() {
    std::string manyLines;
    for (int i = 0; i < 760; ++i) manyLines += "line " + std::to_string(i) + "\n";
    return {
        {"Makefile", "CC = cc\nall: x\n\t$(CC) -o x x.c   \n\t@echo done\n"},
        {"heredoc.sh", "#!/bin/sh\ncat <<-EOF\n\tindented\n\tEOF\n"},
        {"long.c", "/* " + std::string(120, '-') + " (a comment whose end lies past the window) */\nint x;\n"},
        {"blanks.txt", "trailing   \n\t\ntabs\tand  blanks \n"},
        {"pages.txt", "page one\n\fpage two\n\f\x07\nuser mark\n\f\n"},
        {"lone-cr.txt", "one\rtwo\rthree\r"},
        {"mixed.txt", "crlf\r\nlf\ncr\rend\r\n"},
        {"no-newline.txt", "first\nlast"},
        {"ctrl-z.txt", "old dos text\r\n\x1A"},
        {"utf8.txt", "caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xC2\xBD \xCE\xB1\xCF\x80\n"},
        {"crlf-apache.txt", crlf("Apache License\n\tVersion 2.0\n")},
        {"empty.txt", ""},
        {"escapes.txt", "plain \x1b[1mbold\x1b[0m\n"},
        {"binary.dat", std::string("ab\0cd", 5)},
        {"emoji.txt", "smile \xF0\x9F\x98\x80\n"},
        {"many-lines.txt", manyLines},
        {"big.txt", std::string(61000, 'x')},
    };
}

TEST(Corpus, UneditedFilesComeBackByteForByte) {
    test::TempDir dir;
    std::vector<std::pair<std::string, std::string>> files = madeFiles();
    // System files missing on this machine are skipped, so the set of files varies between hosts.
    for (const char* path : systemFiles)
        if (fs::is_regular_file(path))
            files.emplace_back(fs::path(path).filename().string(), test::TempDir::readPath(path));
    // madeFiles gives 17 files, so at least 23 of the 31 system paths must exist for this to pass.
    EXPECT_GE(files.size(), 40u);
    int identical = 0, refused = 0;
    // A name such as Makefile can repeat; each file is written to its path just before its own
    // session, so a repeat overwrites only a finished case.
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const fs::path file = dir.write(name, bytes);
        test::PtyChed ched({file});
        // If the editor never shows its screen, F9 is not sent and finish still collects how it
        // ended; the byte checks below then hold either way.
        if (ched.waitFor()) ched.send(test::keys::f9);
        const test::PtyOutcome outcome = ched.finish();
        // Compared with == inside EXPECT_TRUE, so a mismatch in a large or binary file prints only
        // the expression, not its bytes.
        EXPECT_TRUE(test::TempDir::readPath(file) == bytes);
        // Neither outcome may leave a .save file beside the original.
        EXPECT_FALSE(fs::exists(file.string() + ".save"));
        if (outcome.exitCode == 0) {
            ++identical;
        } else {
            // A refusal must exit with 1 and name the program in its message, and that message is
            // printed for the run's log.
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_NE(outcome.errors.find("ched: "), std::string::npos);
            ++refused;
            std::cout << "refused: " << outcome.errors;
        }
    }
    std::cout << files.size() << " files: " << identical << " identical, " << refused << " refused with a message\n";
    // Up to six refusals pass; every file, refused or not, must still come back unchanged.
    EXPECT_LE(refused, 6);
}

}  // namespace
