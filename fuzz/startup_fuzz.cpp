// Start-up on any command tail: every run must end with a status the host
// protocol defines, and outside the editor's own memory block, video memory and
// the BIOS data area nothing may change but the four bytes of the result cell.
//
// The input, as FuzzedDataProvider reads it: from the end, the memory the
// loader gives, the key that ends the session and a DOS call made to fail; the
// rest is the tail (the loader cuts it at 127 bytes).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz_support.h"
#include "launch/key_script.h"
#include "pc/dos.h"
#include "pc/loader.h"
#include "startup/invocation.h"

namespace {

constexpr std::uint32_t memoryChoices[] = {launch::defaultMemory, startup::requiredMemory, startup::requiredMemory - 16,
                                           0x400, 0xA0000};
constexpr std::uint16_t endKeys[] = {0x3E00, 0x4300, 0x0000};  // F4, F9, Ctrl-Break

// Files start-up may meet on drive C: a text, an empty file, one too big, a directory.
void prepareDrive() {
    static const bool ready = [] {
        fuzz::writeDriveFile("FILE.TXT", "first line\r\n\tsecond\r\n\f\x07\r\nlast");
        fuzz::writeDriveFile("EMPTY.TXT", "");
        fuzz::writeDriveFile("BIG.TXT", std::string(60456, 'x'));
        std::filesystem::create_directory(fuzz::driveDirectory() / "SUB");
        return true;
    }();
    (void)ready;
}

// The linear ranges start-up may write, sorted: its own memory block, video
// memory, the BIOS data area and the result cell (two words, each at its
// offset in the segment, which wraps).
std::vector<std::pair<std::uint32_t, std::uint32_t>> writable(
    std::uint32_t memoryBytes, std::optional<std::pair<std::uint16_t, std::uint16_t>> cell) {
    const std::uint32_t blockEnd =
        std::min<std::uint32_t>(pc::Memory::linear(pc::programDataSegment, 0) + memoryBytes, pc::memorySize);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges{
        {0x400, 0x500}, {pc::Memory::linear(pc::pspSegment, 0), blockEnd}, {0xB0000, 0xC0000}};
    for (std::uint16_t i = 0; cell && i < 4; ++i) {
        const std::uint32_t at = pc::Memory::linear(cell->first, static_cast<std::uint16_t>(cell->second + i));
        ranges.push_back({at, at + 1});
    }
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

// The first byte outside the ranges that differs, if any.
std::optional<std::uint32_t> strayWrite(const std::uint8_t* now, const std::uint8_t* before,
                                        const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
    std::uint32_t from = 0;
    auto compare = [&](std::uint32_t to) -> std::optional<std::uint32_t> {
        if (to > from && std::memcmp(now + from, before + from, to - from) != 0) {
            for (std::uint32_t a = from; a < to; ++a)
                if (now[a] != before[a]) return a;
        }
        return std::nullopt;
    };
    for (const auto& [start, end] : ranges) {
        if (auto a = compare(start)) return a;
        from = std::max(from, end);
    }
    return compare(pc::memorySize);
}

// The tail area of the program segment prefix as the loader leaves it: the
// tail cut at 127 bytes, a CR after it, zeros up to the end. Start-up reads
// the tail from there, whatever length the host gave.
std::vector<std::uint8_t> tailArea(const std::vector<std::uint8_t>& tail) {
    std::vector<std::uint8_t> area(pc::tailAreaEnd - pc::tailOffset, 0);
    const std::size_t length = std::min(tail.size(), area.size());
    std::copy_n(tail.begin(), length, area.begin());
    if (length < area.size()) area[length] = 0x0D;
    return area;
}

// The tail's name, before its NUL, is only blanks (or nothing).
bool blankName(const std::vector<std::uint8_t>& area) {
    const auto nul = std::find(area.begin(), area.end(), 0);
    return std::all_of(area.begin(), nul, [](std::uint8_t c) { return c == ' '; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareDrive();
    FuzzedDataProvider input(data, size);
    const std::uint32_t memoryBytes = input.PickValueInArray(memoryChoices);
    const std::uint16_t endKey = input.PickValueInArray(endKeys);
    const int faultCall = input.ConsumeIntegralInRange(-1, 5);
    const auto faultCode = input.ConsumeIntegral<std::uint8_t>();
    const std::vector<std::uint8_t> tail = input.ConsumeRemainingBytes<std::uint8_t>();

    auto machine = std::make_unique<pc::Pc>();
    machine->dos.mapDrive('C', fuzz::driveDirectory());
    if (faultCall >= 0) machine->dos.injectFault(static_cast<pc::DosCall>(faultCall), faultCode);
    launch::ScriptedKeys keys({endKey, launch::typedKey('y')});
    machine->keyboard.attach(&keys);
    // Every byte of the PC starts distinct from zero, so that a stray write of zeros shows.
    static const std::vector<std::uint8_t> before = [] {
        std::vector<std::uint8_t> bytes(pc::memorySize);
        for (std::uint32_t a = 0; a < pc::memorySize; ++a) bytes[a] = static_cast<std::uint8_t>(a * 7 + 1);
        return bytes;
    }();
    std::uint8_t* const memory = machine->memory.segmentBytes(0);
    std::memcpy(memory, before.data(), pc::memorySize);
    const auto cell = launch::resultCellOf(tailArea(tail));
    const launch::EditorRun run = launch::runEditor(*machine, tail, memoryBytes, cell ? cell->first : 0,
                                                    cell ? cell->second : 0, launch::editorSession());
    if (!run.ended) fuzz::fail("the editor still waits for a key after F4 y, F9 or Ctrl-Break");
    if ((run.exitCode == 2) != (memoryBytes < startup::requiredMemory)) fuzz::fail("the memory check went wrong");
    if (run.exitCode < 0 || run.exitCode > 2) fuzz::fail("exit code " + std::to_string(run.exitCode));
    if (run.exitCode == 0 && !cell) fuzz::fail("a result written for a tail that names no result cell");
    if (const auto stray =
            strayWrite(memory, before.data(), writable(memoryBytes, run.exitCode == 0 ? cell : std::nullopt)))
        fuzz::fail("memory changed at linear address " + std::to_string(*stray));
    if (run.exitCode != 0) return 0;
    if (!run.result) fuzz::fail("exit code 0 without a result");
    if (!fuzz::isDefinedStatus(run.result->status))
        fuzz::fail("undefined status " + std::to_string(run.result->status));
    const std::uint16_t status = run.result->status;
    if ((status == 100 || status == 101 || status == 107) && !blankName(tailArea(tail)))
        fuzz::fail("status " + std::to_string(status) + " for a tail with a name");
    if (status % 100 == 1) fuzz::checkFiledText(run);
    return 0;
}
