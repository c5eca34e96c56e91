/*
 * Builds the JSON report of a headless run. runReport gathers the exit state, console output,
 * result cell, screen and counters. reportLine then appends the edited text as hex to the
 * serialized object.
 */
#include "headless/report.h"

#include "pc/cp437.h"

namespace headless {

namespace {

void appendHex(const std::vector<std::uint8_t>& bytes, std::string& out) {
    static constexpr char digits[] = "0123456789abcdef";
    // The string grows once by two digits per byte and is then filled in place; byte 0xA7 gives
    // a7.
    std::size_t at = out.size();
    out.resize(at + 2 * bytes.size());
    for (std::uint8_t byte : bytes) {
        out[at++] = digits[byte >> 4];
        out[at++] = digits[byte & 0x0F];
    }
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    appendHex(bytes, hex);
    return hex;
}

}  // namespace

nlohmann::json screenJson(const pc::Pc& machine) {
    nlohmann::json chars = nlohmann::json::array(), attrs = nlohmann::json::array();
    for (int row = 0; row < pc::screenRows; ++row) {
        std::string line;
        std::vector<std::uint8_t> rowAttrs;
        for (int col = 0; col < pc::screenCols; ++col) {
            // Each cell word holds the character in its low byte and the attribute in its high
            // byte.
            const std::uint16_t cell = machine.video.cellAt(row, col);
            line += pc::utf8(pc::cp437Glyph(static_cast<std::uint8_t>(cell & 0xFF)));
            rowAttrs.push_back(static_cast<std::uint8_t>(cell >> 8));
        }
        chars.push_back(line);
        // A row's attributes travel as one hex string, two digits per cell.
        attrs.push_back(hexBytes(rowAttrs));
    }
    return {{"chars", chars},
            {"attrs", attrs},
            {"cursor",
             {{"row", machine.video.cursorRow()},
              {"col", machine.video.cursorCol()},
              {"shape", machine.video.cursorShape()}}}};
}

nlohmann::json runReport(const pc::Pc& machine, const launch::EditorRun& run, int keysUsed) {
    nlohmann::json report;
    report["exit_code"] = run.exitCode;
    report["ended"] = run.ended;
    report["keys_used"] = keysUsed;
    report["console"] = machine.dos.consoleOutput();
    // Both result keys are always present, and they stay null unless the run supplied them.
    report["result_cell"] = nullptr;
    report["result"] = nullptr;
    if (run.resultCell)
        report["result_cell"] = {{"segment", run.resultCell->first}, {"offset", run.resultCell->second}};
    if (run.result)
        report["result"] = {
            {"text_offset", run.result->textOffset}, {"length", run.result->length}, {"status", run.result->status}};
    report["screen"] = screenJson(machine);
    report["stats"] = {{"cells_written", machine.stats.cellsWritten},
                       {"scrolls", machine.stats.scrolls},
                       {"retrace_waits", machine.stats.retraceWaits},
                       {"bios_calls", machine.stats.biosCalls}};
    return report;
}

// The text's hex digits are appended to the library's dump rather than passed
// through its escaping, which for a long text costs more than the rest of the
// run; "text_hex" sorts after every other key, so the line reads as the
// library would have written it.
std::string reportLine(const nlohmann::json& report, const std::vector<std::uint8_t>& text) {
    std::string line = report.dump();
    // The dump of a non-empty object ends in its closing brace; removing it lets one more key
    // follow after a comma.
    line.pop_back();
    line += R"(,"text_hex":")";
    appendHex(text, line);
    // The brace removed above is restored, and the newline ends the line.
    line += "\"}\n";
    return line;
}

}  // namespace headless
