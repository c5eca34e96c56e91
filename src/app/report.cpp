/*
 * Builds the JSON report of a finished headless run: the run's outcome, the console output, the
 * filed text as hex, the PC text screen and the machine's counters. screenJson reads the screen
 * straight from video memory at the adapter's segment, two bytes per cell, and runReport embeds it
 * under "screen".
 */
#include "app/report.h"


#include "pc/cp437.h"

namespace app {

namespace {

// Lowercase hex, two digits per byte, high nibble first: 0xA7 gives "a7", and no bytes give an
// empty string.
std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex(2 * bytes.size(), '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return hex;
}

}  // namespace

nlohmann::json screenJson(const pc::Pc& machine) {
    const pc::Memory& m = machine.memory;
    const std::uint16_t seg = machine.video.videoSegment();
    nlohmann::json chars = nlohmann::json::array(), attrs = nlohmann::json::array();
    for (int row = 0; row < pc::screenRows; ++row) {
        std::string line;
        std::vector<std::uint8_t> rowAttrs;
        for (int col = 0; col < pc::screenCols; ++col) {
            // Each row is 160 bytes of character and attribute pairs: row 1, column 2 has its
            // character at 164 and its attribute at 165.
            const auto offset = static_cast<std::uint16_t>(160 * row + 2 * col);
            line += pc::utf8(pc::cp437Glyph(m.read8(seg, offset)));
            rowAttrs.push_back(m.read8(seg, static_cast<std::uint16_t>(offset + 1)));
        }
        chars.push_back(line);
        // A row's attributes go out as one hex string, two digits per cell.
        attrs.push_back(hexBytes(rowAttrs));
    }
    return {{"chars", chars},
            {"attrs", attrs},
            {"cursor",
             {{"row", machine.video.cursorRow()}, {"col", machine.video.cursorCol()}, {"shape", machine.video.cursorShape()}}}};
}

nlohmann::json runReport(const pc::Pc& machine, const EditorRun& run, int keysUsed) {
    nlohmann::json report;
    report["exit_code"] = run.exitCode;
    report["ended"] = run.ended;
    report["keys_used"] = keysUsed;
    report["console"] = machine.dos.consoleOutput();
    // Both result keys are always present, null unless the run has them, so a reader can tell
    // "none" from a missing key.
    report["result_cell"] = nullptr;
    report["result"] = nullptr;
    if (run.resultCell) report["result_cell"] = {{"segment", run.resultCell->first}, {"offset", run.resultCell->second}};
    if (run.result)
        report["result"] = {{"text_offset", run.result->textOffset}, {"length", run.result->length}, {"status", run.result->status}};
    report["text_hex"] = hexBytes(run.text);
    report["screen"] = screenJson(machine);
    report["stats"] = {{"cells_written", machine.stats.cellsWritten},
                       {"scrolls", machine.stats.scrolls},
                       {"retrace_waits", machine.stats.retraceWaits},
                       {"bios_calls", machine.stats.biosCalls}};
    return report;
}

}  // namespace app
