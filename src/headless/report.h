#pragma once
// The JSON report of a headless run.
#include <nlohmann/json.hpp>

#include "launch/host_program.h"
#include "pc/pc.h"

namespace headless {

nlohmann::json screenJson(const pc::Pc& machine);
// The report without the text, which reportLine adds.
nlohmann::json runReport(const pc::Pc& machine, const launch::EditorRun& run, int keysUsed);
// The report and the text (as "text_hex") as one line of JSON.
std::string reportLine(const nlohmann::json& report, const std::vector<std::uint8_t>& text);

}  // namespace headless
