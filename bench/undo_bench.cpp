// Undo and recovery replay the session's keys in a fresh machine: the time
// from Ctrl-Z to the screen after 10,000 keys on a full 750-line buffer, and
// the replay of a 10,000-key history as a recovery runs it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "launch/key_script.h"
#include "launch/session_keys.h"

namespace {

const std::filesystem::path& undoDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ched-undo-bench-XXXXXX").string();
        std::filesystem::path made(::mkdtemp(pattern.data()));
        std::ofstream file(made / "FULL.TXT", std::ios::binary);
        for (int i = 0; i < 751; ++i) file << std::string(76, static_cast<char>('a' + i % 26)) << "\r\n";
        return made;
    }();
    return dir;
}

// 10,000 keys: runs of typing in overwrite mode, each followed by a move down,
// back to the top every 700 lines.
app::UndoHistory tenThousandKeys() {
    app::UndoHistory history;
    const std::vector<std::uint16_t> run = app::parseKeyScript("\"typed it\" Down");
    for (int i = 0; history.keys().size() < 10000; ++i) {
        for (const std::uint16_t key : i % 700 == 699 ? app::parseKeyScript("Ctrl-PgUp") : run)
            history.apply(app::KeyEvent::loopKey, key);
    }
    return history;
}

// The editor on FULL.TXT given the history's keys and then none.
std::uint16_t replay(app::UndoHistory& history) {
    std::unique_ptr<pc::Pc> machine;
    auto fresh = [&]() -> pc::Pc& {
        machine = std::make_unique<pc::Pc>();
        machine->dos.mapDrive('C', undoDir());
        return *machine;
    };
    app::ScriptedKeys none({});
    const app::EditorRun run =
        app::runUndoable(fresh, app::buildTail({"FULL.TXT", 0x0700, 101, 2580}), history, none, {});
    return run.ended ? 1 : 0;
}

void BM_UndoAfterTenThousandKeys(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        app::UndoHistory history = tenThousandKeys();
        state.ResumeTiming();
        history.apply(app::KeyEvent::undo);
        benchmark::DoNotOptimize(replay(history));
    }
}
BENCHMARK(BM_UndoAfterTenThousandKeys)->Unit(benchmark::kMillisecond);

}  // namespace
