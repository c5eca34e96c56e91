/*
 * Builds the command tail that starts the editor, runs the editor in the emulated machine and
 * reads back the result it leaves. The tail carries the address of a result cell. runEditor reads
 * that cell after the program returns, and resultCellOf recovers the address from any tail.
 */
#include "launch/host_program.h"

#include <algorithm>

#include "key_loop/key_loop.h"
#include "pc/loader.h"
#include "startup/result_status.h"

namespace launch {

namespace {
void appendWord(std::vector<std::uint8_t>& bytes, std::uint16_t w) {
    bytes.push_back(w & 0xFF);
    bytes.push_back(w >> 8);
}
}  // namespace

// Ten bytes of five words follow the NUL. The last two are always hostSegment and
// resultCellOffset, so each tail built here names that cell.
std::vector<std::uint8_t> buildTail(const TailRequest& request) {
    std::vector<std::uint8_t> tail(request.name.begin(), request.name.end());
    tail.push_back(0);
    for (std::uint16_t w : {request.optionWord, request.topLeft, request.bottomRight, hostSegment, resultCellOffset})
        appendWord(tail, w);
    return tail;
}

// words is the offset just past the NUL, and the cell is the fourth and fifth words after it. For
// the name "a" the tail is 12 bytes, words is 2, and the cell comes from bytes 8 to 11. A tail
// with no NUL, or too short for five words, gives nothing.
std::optional<std::pair<std::uint16_t, std::uint16_t>> resultCellOf(const std::vector<std::uint8_t>& tail) {
    const auto nul = std::find(tail.begin(), tail.end(), 0);
    const auto words = static_cast<std::size_t>(nul - tail.begin()) + 1;
    if (nul == tail.end() || words + 10 > tail.size()) return std::nullopt;
    auto word = [&](std::size_t i) { return static_cast<std::uint16_t>(tail[words + i] | (tail[words + i + 1] << 8)); };
    return std::pair{word(6), word(8)};
}

EditorRun runEditor(pc::Pc& machine, const std::vector<std::uint8_t>& tail, std::uint32_t memoryBytes,
                    std::uint16_t cellSegment, std::uint16_t cellOffset, const startup::SessionEntry& session) {
    EditorRun run;
    try {
        run.exitCode = pc::runProgram(machine, tail, memoryBytes, [&](pc::Pc& p, const pc::ProgramStart& start) {
            startup::editorProgram(p, start, session);
        });
    } catch (const pc::PowerOff&) {
        // The keys ran out mid-run, so the cell is left unread and no result is given.
        run.ended = false;
        return run;
    }
    const pc::Memory& m = machine.memory;
    const std::uint16_t segment = m.read16(cellSegment, cellOffset);
    const std::uint16_t record = m.read16(cellSegment, static_cast<std::uint16_t>(cellOffset + 2));
    // A cell holding 0:0 means the editor left no result.
    if (segment == 0 && record == 0) return run;
    run.resultCell = {segment, record};
    const ResultRecord result{m.read16(segment, record), m.read16(segment, static_cast<std::uint16_t>(record + 2)),
                              m.read16(segment, static_cast<std::uint16_t>(record + 4))};
    run.result = result;
    // A zero length or the too-big length leaves text empty, though result is still set.
    if (result.length != 0 && result.length != startup::tooBigResultLength) {
        run.text.resize(result.length);
        for (std::uint16_t i = 0; i < result.length; ++i)
            run.text[i] = m.read8(segment, static_cast<std::uint16_t>(result.textOffset + i));
    }
    return run;
}

startup::SessionEntry editorSession(key_loop::SessionObserver* observer) {
    return [observer](const pc::DataSegment& ds, console::Console& con, const editor::SessionArgs& args) {
        return key_loop::KBDT(ds, con, args, observer);
    };
}

}  // namespace launch
