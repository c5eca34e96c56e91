// Undo and recovery replay the session's keys in a fresh machine: the time
// from Ctrl-Z to the screen after 10,000 keys on a full 750-line buffer
// replayed from the first key, and after a live session of 1,000, 10,000 and
// 50,000 keys (from its latest checkpoint); the journal's cost on the key
// path, and the recovery of a 10,000-key journal.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "editing/shadow_at_key_waits.h"
#include "journal/journal_format.h"
#include "journal/journal_writer.h"
#include "launch/key_script.h"
#include "launch/session_keys.h"
#include "origins/origin_shadow.h"
#include "staging/text_form.h"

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

// The thread's CPU time in seconds: on a shared machine the wall clock counts
// other programs' turns too.
double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The keys of a session, the last of them an undo: the CPU time from handing
// the undo out to the next wait for a key, when the editor stands where the
// undo leaves it.
class TimedUndo : public pc::KeySource {
public:
    explicit TimedUndo(std::vector<std::uint16_t> keys) : keys_(std::move(keys)) {}
    bool keyWaiting() override {
        if (next_ < keys_.size()) return true;
        seconds = threadSeconds() - undoAt_;
        throw pc::PowerOff{};
    }
    std::uint16_t readKey() override {
        if (next_ + 1 == keys_.size()) undoAt_ = threadSeconds();
        return keys_[next_++];
    }
    double seconds = 0;

private:
    std::vector<std::uint16_t> keys_;
    std::size_t next_ = 0;
    double undoAt_ = 0;
};

// One undo after a live session of state.range(0) keys, as ched runs it:
// the origin shadow watching, checkpoints kept along the way.
void BM_UndoAfterLiveKeys(benchmark::State& state) {
    const std::vector<std::uint16_t> tenThousand = tenThousandKeys().keys();
    std::vector<std::uint16_t> keys;
    while (keys.size() < static_cast<std::size_t>(state.range(0)))
        keys.insert(keys.end(), tenThousand.begin(), tenThousand.end());
    keys.resize(static_cast<std::size_t>(state.range(0)));
    keys.push_back(launch::parseKeyScript("Ctrl-Z").front());
    std::ifstream file(undoDir() / "FULL.TXT", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const staging::StagedText staged =
        staging::stageText("FULL.TXT", bytes, staging::Encoding::cp437, std::nullopt, false);
    for (auto _ : state) {
        origins::OriginShadow shadow(staged);
        std::unique_ptr<pc::Pc> machine;
        auto fresh = [&]() -> pc::Pc& {
            machine = std::make_unique<pc::Pc>();
            machine->dataWatch = &shadow;
            machine->dos.mapDrive('C', undoDir());
            return *machine;
        };
        launch::UndoHistory history;
        TimedUndo live(keys);
        launch::SessionKeyHooks hooks;
        hooks.keepHost = editing::keptWithCheckpoints(shadow);
        editing::ShadowAtKeyWaits atKeyWaits(shadow);
        launch::runUndoable(fresh, fullTail, history, live, hooks, &atKeyWaits);
        state.SetIterationTime(live.seconds);
    }
}
BENCHMARK(BM_UndoAfterLiveKeys)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One key recorded as the key path records it: written into the journal file at
// once (the system's cache), the syncing thread beside.
void BM_JournalRecordPerKey(benchmark::State& state) {
    journal::JournalWriter journal(undoDir() / "state" / "bench.journal", journal::JournalHeader{});
    journal.textChanged();  // from here on each key is written as it comes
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
