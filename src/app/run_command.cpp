/*
 * Runs the editor once in a fresh emulated PC for `ched run` and returns a one-line JSON report.
 * runHeadless builds the command tail from either raw hex or name, option word and corners, maps
 * drives and injected DOS faults onto the emulated DOS, attaches the scripted keys, runs the
 * editor, then adds an optional screenshot and invariant check to the report. Every bad option
 * value is turned into std::invalid_argument, including a key file that cannot be read.
 */
#include "app/run_command.h"

#include <filesystem>
#include <stdexcept>

#include "cli/option_numbers.h"
#include "disk/host_io.h"
#include "headless/report.h"
#include "headless/screenshot.h"
#include "key_loop/invariants.h"
#include "launch/host_program.h"
#include "launch/key_script.h"
#include "pc/dos.h"
#include "pc/loader.h"

namespace app {

namespace {

// "0a1F" gives 0x0A, 0x1F; an odd count is refused before any parsing, and each pair goes through
// cli::parseNumber as a 0x number.
std::vector<std::uint8_t> parseHex(const std::string& hex) {
    if (hex.size() % 2 != 0) throw std::invalid_argument("--tail-hex needs an even number of hex digits");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(cli::parseNumber("0x" + hex.substr(i, 2), 0xFF, "--tail-hex")));
    return bytes;
}

// Splits at the first separator only, so "C=/a=b" gives "C" and "/a=b".
std::pair<std::string, std::string> splitAt(const std::string& text, char separator, const std::string& what) {
    const auto at = text.find(separator);
    if (at == std::string::npos) throw std::invalid_argument(what + " wants A" + separator + "B, got: " + text);
    return {text.substr(0, at), text.substr(at + 1)};
}

// One ASCII letter, returned in upper case, so "c" maps the same drive as "C".
char driveLetter(const std::string& text) {
    if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0])))
        throw std::invalid_argument("not a drive letter: " + text);
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

std::vector<std::uint8_t> tailFrom(const RunOptions& o) {
    // A raw hex tail replaces the other three options entirely and skips the length check below.
    if (!o.tailHex.empty()) return parseHex(o.tailHex);
    const auto [first, second] = splitAt(o.corners, ',', "--corners");
    launch::TailRequest request{o.name,
                                static_cast<std::uint16_t>(cli::parseNumber(o.optionWord, 0xFFFF, "--option-word")),
                                static_cast<std::uint16_t>(cli::parseNumber(first, 0xFFFF, "--corners")),
                                static_cast<std::uint16_t>(cli::parseNumber(second, 0xFFFF, "--corners"))};
    std::vector<std::uint8_t> tail = launch::buildTail(request);
    // Built tails longer than pc::longestTail are refused, and the only part of variable length is
    // the name.
    if (tail.size() > pc::longestTail) throw std::invalid_argument("--name is too long for a command tail");
    return tail;
}

void setUpDos(pc::Dos& dos, const RunOptions& o) {
    // With no --drive given, C is the working directory; if --drive is given, C is mapped only if
    // one of them names it.
    if (o.drives.empty()) {
        std::error_code gone;
        const std::filesystem::path here = std::filesystem::current_path(gone);
        if (gone)
            throw std::runtime_error("the working directory is gone (" + gone.message() + "): give --drive C=DIR");
        dos.mapDrive('C', here);
    }
    for (const std::string& mapping : o.drives) {
        const auto [letter, dir] = splitAt(mapping, '=', "--drive");
        if (!std::filesystem::is_directory(dir)) throw std::invalid_argument("--drive: not a directory: " + dir);
        dos.mapDrive(driveLetter(letter), dir);
    }
    // The current drive is set whether or not that letter was mapped.
    dos.setCurrentDrive(driveLetter(o.currentDrive));
    for (const std::string& fault : o.faults) {
        const auto [call, code] = splitAt(fault, '=', "--fault");
        const auto dosCall = pc::dosCallNamed(call);
        if (!dosCall) throw std::invalid_argument("--fault: unknown call: " + call);
        dos.injectFault(*dosCall, static_cast<std::uint8_t>(cli::parseNumber(code, 0xFF, "--fault")));
    }
}

std::string keyScript(const RunOptions& o) {
    if (o.keysFile.empty()) return o.keys;
    try {
        // The inline script comes first and the file's text follows after a space, so both can be
        // given together.
        return o.keys + " " + disk::readFile(disk::systemIo(), o.keysFile);
    } catch (const disk::HostFileError& e) { throw std::invalid_argument(std::string("--keys-file: ") + e.what()); }
}

}  // namespace

// Each corner as its startup word in decimal, joined by a comma.
std::string fullScreenCorners() {
    return std::to_string(startup::screenTopLeft.word()) + "," + std::to_string(startup::screenBottomRight.word());
}

std::vector<cli::Option> runOptionTable(RunOptions& o) {
    // Kept for as long as the table's views of it.
    static const std::string cornersHelp =
        "window corners as row*100+col, 1-based (default " + fullScreenCorners() + ")";
    return {
        {"--name", "NAME", "file-name bytes of the command tail", cli::into(o.name)},
        {"--option-word", "WORD", "option word, decimal or 0x hex (default 0x0700)", cli::into(o.optionWord)},
        {"--corners", "TL,BR", cornersHelp, cli::into(o.corners)},
        {"--tail-hex", "HEX", "the whole raw command tail in hex, instead of the three above", cli::into(o.tailHex)},
        {"--drive", "L=DIR", "map drive L to host directory DIR (default C=.); may be given again",
         cli::into(o.drives)},
        {"--current-drive", "L", "current drive letter (default C)", cli::into(o.currentDrive)},
        {"--mono", "", "monochrome adapter", cli::into(o.mono)},
        {"--memory", "BYTES", "bytes available from the data segment to the end of the memory block",
         cli::into(o.memory)},
        {"--fault", "CALL=CODE",
         "make a DOS call fail, CALL one of open, read, create, find, attr, freespace; "
         "may be given again",
         cli::into(o.faults)},
        {"--keys", "SCRIPT", "the key script", cli::into(o.keys)},
        {"--keys-file", "FILE", "read the key script from a file", cli::into(o.keysFile)},
        {"--screenshot", "FILE", "also write the final screen to this file as a picture: .svg, .html or .txt",
         cli::into(o.screenshot)},
        {"--check", "", "check the editor's invariants before every key; the first violation goes in the report",
         cli::into(o.check)},
    };
}

std::string runHeadless(const RunOptions& o) {
    const std::vector<std::uint8_t> tail = tailFrom(o);
    // An empty --memory means launch::defaultMemory.
    const auto memory = o.memory.empty()
                            ? launch::defaultMemory
                            : static_cast<std::uint32_t>(cli::parseNumber(o.memory, launch::defaultMemory, "--memory"));
    launch::ScriptedKeys keys(launch::parseKeyScript(keyScript(o)));
    pc::Pc machine(o.mono);
    setUpDos(machine.dos, o);
    machine.keyboard.attach(&keys);
    // With a tail built from options the result cell is at the host's fixed place; with a raw tail
    // it is looked for in the tail, and {0, 0} stands when none is found.
    auto cell = o.tailHex.empty() ? std::optional(std::pair{launch::hostSegment, launch::resultCellOffset})
                                  : launch::resultCellOf(tail);
    if (!cell) cell = {0, 0};
    key_loop::InvariantWatch watch;
    const launch::EditorRun run = launch::runEditor(machine, tail, memory, cell->first, cell->second,
                                                    launch::editorSession(o.check ? &watch : nullptr));
    if (!o.screenshot.empty()) headless::writeScreenshot(machine, o.screenshot);
    nlohmann::json report = headless::runReport(machine, run, keys.keysUsed());
    if (o.check) {
        const auto& violation = watch.violation();
        // With --check the report always carries "invariants": the first violation's key wait and
        // fault, or null when none occurred.
        report["invariants"] =
            violation ? nlohmann::json{{"key", violation->keyWait}, {"fault", violation->fault}} : nlohmann::json();
    }
    return headless::reportLine(report, run.text);
}

}  // namespace app
