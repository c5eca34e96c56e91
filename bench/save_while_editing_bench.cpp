// Ctrl-S on a 50,000-byte file after a few hundred keys: the run of its own
// that files the text as F9 would, the rebuild, and the safe save to the disk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/key_words.h"
#include "disk/host_io.h"
#include "disk/opened_file.h"
#include "disk/saving.h"
#include "editing/edit_session.h"
#include "launch/host_program.h"
#include "launch/key_script.h"
#include "origins/rebuild.h"
#include "typed_keys.h"

namespace {

namespace fs = std::filesystem;

// 50,000 bytes: 705 lines of 70 letters and a line end, as many as the editor holds.
std::string fiftyThousandBytes() {
    std::string text;
    for (int i = 0; text.size() < 50000; ++i) text += std::string(70, static_cast<char>('a' + i % 26)) + "\n";
    return text;
}

void BM_CtrlSFiftyThousandBytes(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "ched-save-bench-XXXXXX").string();
    const fs::path dir(::mkdtemp(pattern.data()));
    std::ofstream(dir / "f.txt", std::ios::binary) << fiftyThousandBytes();
    disk::OpenedFile opened = disk::openForEditing(dir / "f.txt", disk::systemIo());
    const staging::StagedText staged =
        staging::stageText("f.txt", opened.bytes, staging::Encoding::automatic, {}, false);
    const editing::EditSession edit(staged, "F.TXT", true, launch::buildTail({"F.TXT", 0x0700, 101, 2580}));
    const launch::UndoHistory history = bench::typedKeys();
    for (auto _ : state) {
        const std::optional<origins::SavedText> text = edit.savedByF9Now(history, opened.bytes);
        if (!text || !disk::saveText(opened, text->bytes, disk::systemIo()).saved) {
            state.SkipWithError("not saved");
            break;
        }
        opened.identity = disk::identityOf(opened.target);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_CtrlSFiftyThousandBytes)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The file's new bytes rebuilt from the filed image and its origins after
// the same keys: whole, as a save rebuilds them (0), or two lines from line
// N on alone, as a paragraph's layout asks for them.
void BM_RebuildFiftyThousandBytes(benchmark::State& state) {
    const std::string bytes = fiftyThousandBytes();
    const staging::StagedText staged = staging::stageText("f.txt", bytes, staging::Encoding::automatic, {}, false);
    editing::EditSession edit(staged, "F.TXT", true, launch::buildTail({"F.TXT", 0x0700, 101, 2580}));
    launch::UndoHistory history = bench::typedKeys();
    launch::ScriptedKeys f9({console::keys::f9});
    edit.run(history, f9);
    const std::string filed = origins::filedForm(edit.shadow().lastImage());
    const auto line = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        if (line == 0)
            benchmark::DoNotOptimize(edit.savedText(bytes, filed));
        else
            benchmark::DoNotOptimize(edit.savedLines(bytes, line, 2));
    }
}
// The editor's data segment at its last key wait.
class LastKeyWait : public key_loop::SessionObserver {
public:
    void beforeKey(const editor::Session& s, editor::Cursor) override {
        segment.assign(s.ds.bytes, s.ds.bytes + 0x10000);
    }
    std::vector<std::uint8_t> segment;
};

// What a checkpoint keeps of the origins after the same keys: the runs of
// their origins, the bytes changed since, the records that do not end a line.
void BM_KeepOriginsFiftyThousandBytes(benchmark::State& state) {
    const std::string bytes = fiftyThousandBytes();
    const staging::StagedText staged = staging::stageText("f.txt", bytes, staging::Encoding::automatic, {}, false);
    editing::EditSession edit(staged, "F.TXT", true, launch::buildTail({"F.TXT", 0x0700, 101, 2580}));
    launch::UndoHistory history = bench::typedKeys();
    launch::ScriptedKeys none({});  // the run stops at the wait after the typed keys
    LastKeyWait last;
    edit.run(history, none, {}, nullptr, &last);
    for (auto _ : state) benchmark::DoNotOptimize(edit.shadow().keep(last.segment.data()));
}
BENCHMARK(BM_KeepOriginsFiftyThousandBytes)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_RebuildFiftyThousandBytes)->Arg(0)->Arg(1)->Arg(350)->Arg(700)->Unit(benchmark::kMillisecond);

}  // namespace
