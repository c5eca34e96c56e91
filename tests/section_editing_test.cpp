// `ched FILE` on a file too big for the editor's buffer: edited one section at
// a time, Alt-PgDn and Alt-PgUp going from one to the next, and saved whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <thread>

#include "journal/journal_format.h"
#include "pty.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::PtyChed;
namespace keys = test::keys;

constexpr char altPgDn[] = "\x1b[6;3~", altPgUp[] = "\x1b[5;3~", ctrlZ[] = "\x1a", end[] = "\x1b[F";
constexpr int fileLines = 3000;

std::string numbered(int lines) {
    std::string text;
    for (int line = 1; line <= lines; ++line) text += "line " + std::to_string(line) + "\n";
    return text;
}

// The file's text with a letter put at the end of each line given, as End
// and the letter do in the editor.
std::string withAppended(std::string text, const std::vector<std::pair<int, char>>& edits) {
    for (const auto& [line, typed] : edits) {
        std::size_t at = 0;
        for (int l = 1; l < line; ++l) at = text.find('\n', at) + 1;
        text.insert(text.find('\n', at), 1, typed);
    }
    return text;
}

// The first line of each section the title named, in the order shown.
std::vector<int> sectionStarts(const std::string& output) {
    static const std::regex where("lines ([0-9,]+)-[0-9,]+ of ");
    std::vector<int> starts;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), where); it != std::sregex_iterator(); ++it) {
        std::string digits = (*it)[1];
        std::erase(digits, ',');
        const int line = std::stoi(digits);
        if (starts.empty() || starts.back() != line) starts.push_back(line);
    }
    return starts;
}

std::vector<std::string> stateEnv(const test::TempDir& state) { return {"XDG_STATE_HOME=" + state.path().string()}; }

TEST(SectionEditing, EditsInThreeSectionsSaveAsTheSameEditsOnTheFile) {
    test::TempDir dir, state;
    const fs::path file = dir.write("big.txt", numbered(fileLines));
    PtyChed ched({file}, 25, 80, stateEnv(state));
    ASSERT_TRUE(ched.waitFor("lines 1-"));
    ched.type(keys::esc);
    ched.type(std::string(end) + "A");
    ched.type(altPgDn);
    ched.type(std::string(end) + "B");
    ched.type(altPgDn);
    ched.type(std::string(end) + "C");
    ched.type(keys::f9);
    const test::PtyOutcome outcome = ched.finish();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    const std::vector<int> starts = sectionStarts(outcome.output);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 1);
    EXPECT_TRUE(dir.read("big.txt") == withAppended(numbered(fileLines), {{1, 'A'}, {starts[1], 'B'}, {starts[2], 'C'}}));
}

}  // namespace
