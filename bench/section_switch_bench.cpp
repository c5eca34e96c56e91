// Alt-PgDn in a 100,000-line file after a few hundred keys: the section left
// filed as F9 would file it and its bytes kept, then the editor started on the
// next section up to its first key wait.
#include <benchmark/benchmark.h>

#include "editing/edit_session.h"
#include "editing/sectioned_file.h"
#include "editing/sections.h"
#include "launch/host_program.h"
#include "launch/key_script.h"
#include "typed_keys.h"

namespace {

std::string hundredThousandLines() {
    std::string text;
    for (int line = 1; line <= 100000; ++line) text += "line " + std::to_string(line) + " of a long file\n";
    return text;
}

void BM_NextSectionOfAHundredThousandLines(benchmark::State& state) {
    const std::string bytes = hundredThousandLines();
    const staging::StagedText whole = staging::stageText("f.txt", bytes, staging::Encoding::automatic, {}, false);
    const std::vector<editing::SectionBounds> bounds = editing::cutIntoSections(whole, 80, editing::sectionLimits(80));
    const std::vector<std::uint8_t> tail = launch::buildTail({"F.TXT", 0x0700, 101, 2580});
    const editing::SectionIndex first{0}, second{1};
    for (auto _ : state) {
        state.PauseTiming();
        editing::SectionedFile file(bytes, whole, bounds);
        file.history(first) = bench::typedKeys();
        const editing::EditSession left(file.staged(first), "F.TXT", true, tail);
        state.ResumeTiming();
        if (!file.keepAsFiled(first, left)) {
            state.SkipWithError("not filed");
            break;
        }
        editing::EditSession next(file.staged(second), "F.TXT", true, tail);
        launch::ScriptedKeys none({});
        benchmark::DoNotOptimize(next.run(file.history(second), none));
    }
}
BENCHMARK(BM_NextSectionOfAHundredThousandLines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
