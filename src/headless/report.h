#pragma once
// The JSON report of a headless run.
#include <nlohmann/json.hpp>

#include "launch/host_program.h"
#include "pc/pc.h"

namespace app {

nlohmann::json screenJson(const pc::Pc& machine);
nlohmann::json runReport(const pc::Pc& machine, const EditorRun& run, int keysUsed);

}  // namespace app
