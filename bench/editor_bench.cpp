// Speed of the load, filing and the page and file moves on a full buffer in a
// 78-column window (the default bordered 80 x 25 screen), run headless end to end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "launch/host_program.h"
#include "launch/key_script.h"

namespace {

// A directory for drive C, made once.
const std::filesystem::path& benchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ched-bench-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return dir;
}

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(benchDir() / name, std::ios::binary) << bytes;
}

// Words with runs of three blanks between them, in lines of 75 characters. The
// load moves the text up against scratchBase, 60,421 bytes above textBase in a
// 78-column window, and the flow must start two records below the unread text,
// so 60,455 bytes never fit; 60,200 bytes fit once flowing
// shrinks the blank runs, and with flowing off are too big after the whole flow.
std::string wordText(std::size_t bytes) {
    std::string text, line;
    while (text.size() < bytes) {
        line += "word   ";
        if (line.size() >= 75) {
            text += line.substr(0, 75) + "\r\n";
            line.clear();
        }
    }
    return text.substr(0, bytes);
}

// The most lines a 78-column image takes: 751 lines of 76 characters.
std::string fullImage() {
    std::string text;
    for (int i = 0; i < 751; ++i) text += std::string(76, static_cast<char>('a' + i % 26)) + "\r\n";
    return text;
}

std::uint16_t runOnce(const std::string& name, std::uint16_t optionWord, const std::string& keys) {
    auto machine = std::make_unique<pc::Pc>();
    machine->dos.mapDrive('C', benchDir());
    launch::ScriptedKeys script(launch::parseKeyScript(keys));
    machine->keyboard.attach(&script);
    const launch::EditorRun run =
        launch::runEditor(*machine, launch::buildTail({name, optionWord, 101, 2580}), launch::defaultMemory,
                          launch::hostSegment, launch::resultCellOffset, launch::editorSession());
    return run.result ? run.result->status : 0;
}

void BM_Load(benchmark::State& state) {
    writeFile("BIG.TXT", wordText(static_cast<std::size_t>(state.range(1))));
    const auto optionWord = static_cast<std::uint16_t>(0x0700 | (state.range(0) << 3));
    for (auto _ : state) benchmark::DoNotOptimize(runOnce("BIG.TXT", optionWord, ""));
    state.SetLabel(runOnce("BIG.TXT", optionWord, "") == 7 ? "too big" : "loaded");
}
BENCHMARK(BM_Load)->ArgsProduct({{0, 1}, {60455, 60200}})->ArgNames({"flow", "bytes"})->Unit(benchmark::kMillisecond);

void BM_LoadFullImage(benchmark::State& state) {
    writeFile("FULL.TXT", fullImage());
    for (auto _ : state) benchmark::DoNotOptimize(runOnce("FULL.TXT", 0x0700, ""));
}
BENCHMARK(BM_LoadFullImage)->Unit(benchmark::kMillisecond);

void BM_FileFullImage(benchmark::State& state) {
    writeFile("FULL.TXT", fullImage());
    for (auto _ : state) {
        if (runOnce("FULL.TXT", 0x0700, "F9") != 1) state.SkipWithError("not filed");
    }
}
BENCHMARK(BM_FileFullImage)->Unit(benchmark::kMillisecond);

void BM_PageDownTopToBottom(benchmark::State& state) {
    writeFile("FULL.TXT", fullImage());
    for (auto _ : state) benchmark::DoNotOptimize(runOnce("FULL.TXT", 0x0700, "PgDn*38"));
}
BENCHMARK(BM_PageDownTopToBottom)->Unit(benchmark::kMillisecond);

void BM_FileBottomThenTop(benchmark::State& state) {
    writeFile("FULL.TXT", fullImage());
    for (auto _ : state) benchmark::DoNotOptimize(runOnce("FULL.TXT", 0x0700, "Ctrl-PgDn Ctrl-PgUp"));
}
BENCHMARK(BM_FileBottomThenTop)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Finds over a full buffer: failing forward from the top and backward from the
// bottom, and succeeding on the last line. The pattern typed without Enter is
// the baseline to take off (load, typing, first screen).
void BM_Find(benchmark::State& state) {
    std::string text = fullImage();
    text.replace(text.size() - 12, 10, "the needle");
    writeFile("FIND.TXT", text);
    static const char* const scripts[] = {
        "\"/q1q\"",    "\"/q1q\" Enter",   "Esc Ctrl-PgDn Esc \"-/q1q\"", "Esc Ctrl-PgDn Esc \"-/q1q\" Enter",
        "\"/needle\"", "\"/needle\" Enter"};
    const char* keys = scripts[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(runOnce("FIND.TXT", 0x0700, keys));
    state.SetLabel(keys);
}
BENCHMARK(BM_Find)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Lines of short words that a reformat joins and wraps.
std::string wordLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "the quick brown fox " + std::to_string(i) + " jumps\r\n";
    return text;
}

// The block commands on a block of the whole text (300 lines, which a reformat
// can take; 750 lines, which fill the buffer so that a reformat runs out of
// room and puts the text back), and copy and delete of 300 lines of 400. Each
// script without its last key is the baseline to take off.
void BM_Block(benchmark::State& state) {
    struct Script {
        const char* file;
        const char* keys;
    };
    static const Script scripts[] = {
        {"W300.TXT", "Esc Alt-L Ctrl-PgDn Alt-L"},          {"W300.TXT", "Esc Alt-L Ctrl-PgDn Alt-L Alt-R"},
        {"W300.TXT", "Esc Alt-L Ctrl-PgDn Alt-L Alt-J"},    {"W300.TXT", "Esc Alt-L Ctrl-PgDn Alt-L Alt-V"},
        {"W750.TXT", "Esc Alt-L Ctrl-PgDn Alt-L"},          {"W750.TXT", "Esc Alt-L Ctrl-PgDn Alt-L Alt-R"},
        {"W400.TXT", "Esc Alt-L Down*299 Alt-L Ctrl-PgDn"}, {"W400.TXT", "Esc Alt-L Down*299 Alt-L Ctrl-PgDn Alt-C"},
        {"W400.TXT", "Esc Alt-L Down*299 Alt-L"},           {"W400.TXT", "Esc Alt-L Down*299 Alt-L Alt-D"}};
    writeFile("W300.TXT", wordLines(300));
    writeFile("W400.TXT", wordLines(400));
    writeFile("W750.TXT", wordLines(750));
    const Script& script = scripts[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(runOnce(script.file, 0x0700, script.keys));
    state.SetLabel(std::string(script.file) + " " + script.keys);
}
BENCHMARK(BM_Block)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Automatic paging at 10 lines a page on a buffer as full as the marks allow
// (680 lines and their 68 marks), and the marks' removal with Ctrl-D. Each
// script without its last key is the baseline to take off.
void BM_Paging(benchmark::State& state) {
    static const char* const scripts[] = {"Ctrl-P \"10\"", "Ctrl-P \"10\" Enter", "Ctrl-P \"10\" Enter Ctrl-P",
                                          "Ctrl-P \"10\" Enter Ctrl-P Ctrl-D"};
    writeFile("P680.TXT", wordLines(680));
    const char* keys = scripts[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(runOnce("P680.TXT", 0x0700, keys));
    state.SetLabel(keys);
}
BENCHMARK(BM_Paging)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
