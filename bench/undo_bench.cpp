// Undo and recovery replay the session's keys in a fresh machine: the time
// from Ctrl-Z to the screen after 10,000 keys on a full 750-line buffer, the
// journal's cost on the key path, and the recovery of a 10,000-key journal.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

#include "journal/journal_format.h"
#include "journal/journal_writer.h"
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
launch::UndoHistory tenThousandKeys() {
    launch::UndoHistory history;
    const std::vector<std::uint16_t> run = launch::parseKeyScript("\"typed it\" Down");
    for (int i = 0; history.keys().size() < 10000; ++i) {
        for (const std::uint16_t key : i % 700 == 699 ? launch::parseKeyScript("Ctrl-PgUp") : run)
            history.apply(launch::KeyEvent::loopKey, key);
    }
    return history;
}

// Makes fresh machines with drive C on the bench directory, keeping the last in holder.
std::function<pc::Pc&()> machineMaker(std::unique_ptr<pc::Pc>& holder) {
    return [&holder]() -> pc::Pc& {
        holder = std::make_unique<pc::Pc>();
        holder->dos.mapDrive('C', undoDir());
        return *holder;
    };
}

const std::vector<std::uint8_t> fullTail = launch::buildTail({"FULL.TXT", 0x0700, 101, 2580});

// The editor on FULL.TXT given the history's keys and then none.
std::uint16_t replay(launch::UndoHistory& history) {
    std::unique_ptr<pc::Pc> machine;
    launch::ScriptedKeys none({});
    return launch::runUndoable(machineMaker(machine), fullTail, history, none, {}).ended ? 1 : 0;
}

void BM_UndoAfterTenThousandKeys(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        launch::UndoHistory history = tenThousandKeys();
        state.ResumeTiming();
        history.apply(launch::KeyEvent::undo);
        benchmark::DoNotOptimize(replay(history));
    }
}
BENCHMARK(BM_UndoAfterTenThousandKeys)->Unit(benchmark::kMillisecond);

// One key recorded as the key path records it: written into the journal file at
// once (the system's cache), the syncing thread beside.
void BM_JournalRecordPerKey(benchmark::State& state) {
    journal::JournalWriter journal(undoDir() / "state" / "bench.journal", {});
    for (auto _ : state) journal.record(launch::KeyEvent::loopKey, 0x1E61);
    journal.discard();
}
BENCHMARK(BM_JournalRecordPerKey)->Unit(benchmark::kMicrosecond);

// From the journal's bytes to the editor waiting for the next key: read and
// check, rebuild the history, check the replay fits, and replay it for the session.
void BM_RecoverTenThousandKeyJournal(benchmark::State& state) {
    std::vector<journal::JournalEvent> events;
    const launch::UndoHistory recorded = tenThousandKeys();
    for (const std::uint16_t key : recorded.keys()) events.emplace_back(launch::KeyEvent::loopKey, key);
    const std::string bytes = journal::encodeHeader({}) + journal::encodeEvents(events);
    for (auto _ : state) {
        const journal::JournalReading reading = journal::decodeJournal(bytes);
        launch::UndoHistory history = launch::UndoHistory::rebuilt(reading.contents->events);
        std::unique_ptr<pc::Pc> machine;
        if (!launch::replayFits(machineMaker(machine), fullTail, history))
            state.SkipWithError("the replay does not fit");
        benchmark::DoNotOptimize(replay(history));
    }
}
BENCHMARK(BM_RecoverTenThousandKeyJournal)->Unit(benchmark::kMillisecond);

}  // namespace
