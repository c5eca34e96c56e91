// End-to-end runs of the built `ched run` command, checked through its JSON report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "support.h"

namespace {

// The exit status and everything written to standard output by one shell command.
struct Output {
    int exitCode;
    std::string out;
};

// Reads the pipe in 4096-byte chunks until fread returns 0, then takes the wait status from
// pclose; WEXITSTATUS keeps only the exit code.
Output runShell(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {WEXITSTATUS(status), out};
}

// Standard error is thrown away, so the captured output holds only what ched prints on standard
// output, the JSON report.
Output runChed(const std::string& args) { return runShell(std::string(CHED_BINARY) + " " + args + " 2>/dev/null"); }

// The temporary directory is mounted as drive C, so plain names such as OK.TXT resolve inside it.
// A nonzero exit is recorded as a failure tagged with the arguments, and the output is then parsed
// as JSON regardless.
nlohmann::json report(const test::TempDir& dir, const std::string& args) {
    const Output o = runChed("run --drive C=" + dir.path().string() + " " + args);
    EXPECT_EQ(o.exitCode, 0) << args;
    return nlohmann::json::parse(o.out);
}

// Each case ends before any editing takes place. The report must show the expected status, a
// length of 0, empty text, no BIOS calls, and ended set to true.
TEST(ChedRun, OutcomesBeforeTheSession) {
    test::TempDir dir;
    dir.write("BIG.TXT", std::string(60456, 'x'));
    dir.write("OK.TXT", "x\r\n");
    struct Case {
        std::string args;
        int status;
    };
    for (const Case& c : {Case{"--name OK.TXT --corners 101,2680", 999},
                          {"--name Q:X.TXT", 47},
                          {"--name BIG.TXT", 6},
                          {"--name OK.TXT --fault open=4", 4},
                          {"--name OK.TXT --fault open=5", 5},
                          {"--name NEW.TXT --fault create=5", 23},
                          {"--name NO\\\\NEW.TXT", 20}}) {
        SCOPED_TRACE(c.args);
        const nlohmann::json r = report(dir, c.args);
        EXPECT_EQ(r["result"]["status"], c.status);
        EXPECT_EQ(r["result"]["length"], 0);
        EXPECT_EQ(r["text_hex"], "");
        EXPECT_EQ(r["stats"]["bios_calls"], 0);
        EXPECT_TRUE(r["ended"]);
    }
}

// Here the run fails with exit code 2 and the console message, and no result cell is reported at
// all.
TEST(ChedRun, NotEnoughMemory) {
    test::TempDir dir;
    const nlohmann::json r = report(dir, "--memory 62975");
    EXPECT_EQ(r["exit_code"], 2);
    EXPECT_EQ(r["console"], "not enough memory\r\n");
    EXPECT_TRUE(r["result_cell"].is_null());
}

// The filed length is 128 bytes, so the hex string is 256 digits, two per byte. Its first 28
// digits are the 14 bytes of "Hello\r\nWorld\r\n" unchanged.
TEST(ChedRun, FilesATwoLineTextBackByteForByte) {
    test::TempDir dir;
    dir.write("TWO.TXT", "Hello\r\nWorld\r\n");
    const nlohmann::json r = report(dir, "--name TWO.TXT --keys F9");
    EXPECT_EQ(r["result"]["status"], 1);
    EXPECT_EQ(r["result"]["length"], 128);
    const std::string hex = r["text_hex"];
    EXPECT_EQ(hex.substr(0, 28), "48656c6c6f0d0a576f726c640d0a");
    EXPECT_EQ(hex.size(), 256u);
    EXPECT_EQ(r["keys_used"], 1);
}

// With only two keys and no F9, the session is still waiting for a key when the keys run out. So
// ended is false and the result is null.
TEST(ChedRun, KeysRunningOutLeaveTheScreenAsItStands) {
    test::TempDir dir;
    dir.write("A.TXT", "abc\r\n");
    const nlohmann::json r = report(dir, "--name A.TXT --keys \"Right*2\"");
    EXPECT_FALSE(r["ended"]);
    EXPECT_EQ(r["keys_used"], 2);
    EXPECT_TRUE(r["result"].is_null());
    // Each box-drawing character takes 3 bytes in UTF-8: 9 bytes are "╔══", and 6 bytes are "║"
    // plus "abc".
    EXPECT_EQ(r["screen"]["chars"][0].get<std::string>().substr(0, 9), "╔══");
    EXPECT_EQ(r["screen"]["chars"][2].get<std::string>().substr(0, 6), "║abc");
    // Attributes are written as two hex digits per cell, so offset 2 is the second cell of that
    // row.
    EXPECT_EQ(r["screen"]["attrs"][23].get<std::string>().substr(2, 2), "0f");
}

// A failure of the system around it (here a working directory removed) is
// said, with status 1, never an abort.
TEST(ChedRun, AWorkingDirectoryRemovedIsSaid) {
    // The shell makes a temporary directory, enters it and removes it, so ched starts in a
    // directory that no longer exists. 2>&1 routes its error text into the captured output.
    const Output o =
        runShell("d=$(mktemp -d) && cd $d && rmdir $d && " + std::string(CHED_BINARY) + " run --keys F9 2>&1");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.out.find("the working directory is gone"), std::string::npos) << o.out;
}

TEST(ChedRun, RawTailAndArgumentErrors) {
    test::TempDir dir;
    // No name, option word 0x0700, corners 101 and 2580, result cell 0x0900:0x0020.
    const nlohmann::json r = report(dir, "--tail-hex 0000076500140a00092000 --keys F4");
    EXPECT_EQ(r["result"]["status"], 100);
    EXPECT_EQ(r["result_cell"]["segment"], 0x1234);
    // Every one of these argument lists must be refused with exit code 2, with or without a drive.
    for (const char* bad :
         {"run --keys Bogus", "run --option-word 0x1FFFF", "run --fault nothing=2", "run --corners 101",
          "run --keys '\"open'", "run --tail-hex 0", "run --keys Space*100000", "run --keys \"\\\"a\\\"*70000\""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(runChed(bad).exitCode, 2);
    }
}

}  // namespace

namespace {

// Under --check a null invariants field means no breach was reported. The screenshot's format
// follows the file extension: text, HTML or SVG; a .png name is refused with exit code 2.
TEST(ChedRun, ScreenshotsAndTheInvariantCheck) {
    test::TempDir dir;
    dir.write("A.TXT", "a<b & c\r\n");
    const nlohmann::json r =
        report(dir, "--name A.TXT --keys 'Esc Alt-L' --check --screenshot " + (dir.path() / "s.txt").string());
    EXPECT_TRUE(r["invariants"].is_null());
    const std::string text = dir.read("s.txt");
    // The top row of the text screenshot is a bordered line of 80 columns: "╔", 78 "═", then "╗".
    EXPECT_EQ(
        text.substr(0, text.find('\n')), "╔" + [] {
            std::string s;
            for (int i = 0; i < 78; ++i) s += "═";
            return s;
        }() + "╗");
    report(dir, "--name A.TXT --keys 'Esc Alt-L' --screenshot " + (dir.path() / "s.html").string());
    const std::string html = dir.read("s.html");
    EXPECT_NE(html.find(">a&lt;b <"), std::string::npos);
    EXPECT_NE(html.find("class=\"cursor\""), std::string::npos);
    EXPECT_NE(html.find("background:#aaaaaa"), std::string::npos);  // the marked block reversed
    report(dir, "--name A.TXT --keys 'Esc' --screenshot " + (dir.path() / "s.svg").string());
    const std::string svg = dir.read("s.svg");
    // rfind with position 0 only matches at the start, so this checks that the file begins with
    // "<svg ".
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("<animate"), std::string::npos);  // the cursor blinks
    EXPECT_EQ(runChed("run --drive C=" + dir.path().string() + " --name A.TXT --screenshot x.png").exitCode, 2);
}

// Two sessions that broke the editor's invariants under the literal rules: an
// automatic mark that was the only line left, removed; a reformat that a typed
// tab grew past the text's limit.
TEST(ChedRun, SessionsThatOnceBrokeTheInvariantsHoldThem) {
    test::TempDir dir;
    dir.write("A.TXT", "a\r\n");
    std::string big;
    for (int i = 0; i < 734; ++i)
        big += "abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd\r\n";
    dir.write("B.TXT", big);
    const std::string tabbed = "Esc Alt-L F8 Space*5 Enter Alt-G \"\\x09\" ";
    struct Case {
        std::string args;
        // An empty expectation means the result is compared with the same session run without the
        // reformat key, computed once below.
        std::string filed;  // as hex; empty: as before the reformat
    } cases[] = {
        {"--name A.TXT --keys 'Esc Ctrl-P \"01\" Enter F5 Ctrl-P Ctrl-D F9'", "0d0a"},
        {"--name A.TXT --keys 'Esc Ctrl-P \"01\" Enter F5 Ctrl-P Enter F9'", "0d0a"},
        {"--name B.TXT --corners 301,1280 --option-word 0x3401 --keys '" + tabbed + "Alt-R F9'", ""},
        {"--name B.TXT --corners 301,1280 --option-word 0x3401 --keys '" + tabbed + "Alt-V F9'", ""},
    };
    // The same keys minus the reformat give the text that a refused reformat must leave unchanged.
    const std::string unreformatted =
        report(dir, "--name B.TXT --corners 301,1280 --option-word 0x3401 --keys '" + tabbed + "F9'")["text_hex"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const nlohmann::json r = report(dir, c.args + " --check");
        EXPECT_TRUE(r["invariants"].is_null()) << r["invariants"];
        EXPECT_EQ(r["result"]["status"], 1);
        const std::string filed = r["text_hex"];
        if (c.filed.empty()) {
            EXPECT_TRUE(filed == unreformatted);
        } else {
            // Two more hex digits than expected are kept, so the 1a byte that follows the text is
            // checked as well.
            EXPECT_EQ(filed.substr(0, c.filed.size() + 2), c.filed + "1a");  // then the padding
        }
    }
}

}  // namespace

namespace {

// The line of a document that begins with `start` (after leading blanks and a
// shell prompt), from there on; empty when there is none.
std::string lineFrom(const std::vector<std::string>& lines, const std::string& start) {
    // Each line is taken by value, so trimming blanks and the prompt never alters the caller's
    // vector.
    for (std::string line : lines) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.starts_with("$ ")) line.erase(0, 2);
        if (line.starts_with(start)) return line;
    }
    return {};
}

// The README's `ched run` example, which the man page shows too, reports the
// text the README shows.
TEST(ChedRun, TheExampleOfTheReadmeAndTheManPage) {
    const std::vector<std::string> readme = test::sourceLines("README.md");
    std::vector<std::string> man = test::sourceLines("docs/ched.1");
    // The man page's lines go through roffText before comparing, so both documents are compared as
    // plain text.
    for (std::string& line : man) line = test::roffText(line);
    const std::string printf = lineFrom(readme, "printf '"), run = lineFrom(readme, "ched run --");
    ASSERT_FALSE(printf.empty() || run.empty());
    EXPECT_EQ(lineFrom(man, "printf '"), printf);
    EXPECT_EQ(lineFrom(man, "ched run --"), run);
    const std::string shown = lineFrom(readme, "\"text_hex\":\"");
    // The two characters after the colon are the colon and the opening quote. The hex runs from
    // there up to "...", which marks where the shown value is cut short.
    const std::size_t hexAt = shown.find(':') + 2;
    const std::string hex = shown.substr(hexAt, shown.find("...") - hexAt);
    ASSERT_FALSE(hex.empty());
    test::TempDir dir;
    // The file's contents lie between the first and last single quotes, with escapes undone, and
    // its name is the last word of the line.
    const std::size_t textAt = printf.find('\'') + 1;
    dir.write(printf.substr(printf.rfind(' ') + 1),
              test::unescaped(printf.substr(textAt, printf.rfind('\'') - textAt)));
    // The leading "ched run " is dropped because report adds the run command itself.
    const nlohmann::json r = report(dir, run.substr(std::string("ched run ").size()));
    EXPECT_TRUE(r["text_hex"].get<std::string>().starts_with(hex)) << r["text_hex"];
}

}  // namespace
